#include "account.h"

#include "accountmanager.h"
#include "contact.h"
#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/logger/log.h>
#include <zyl/protocol/iprotocol.h>

namespace NKernel {

CAccount::CAccount(Ptr<CZylCore> const& a_core, Ptr<CZylAccount> const& a_zylAccount, AccountUin const& a_uin,
    Protocol const& a_protocol, Network const& a_network)
    : CAccount(a_core, a_zylAccount, a_uin, a_protocol, a_network, Layers())
{
    ZYL_ASSERT(!a_uin.isEmpty());
}

CAccount::CAccount(Ptr<CZylAccount> const& a_zylAccount, Protocol const& a_protocol, Network const& a_network)
    : CAccount(a_zylAccount ? a_zylAccount->_core() : Ptr<CZylCore>(), a_zylAccount, AccountUin(), a_protocol,
        a_network, Layers())
{
}

CAccount::CAccount(Ptr<CZylCore> const& a_core, Ptr<CZylAccount> const& a_zylAccount, AccountUin const& a_uin,
    Protocol const& a_protocol, Network const& a_network, Layers)
    : CConnectionWriter(a_core, a_zylAccount, a_uin, a_protocol, a_network)
    , m_enabled(true)
    , m_expectedStatus(-1)
    , m_keepExpectedStatus(false)
    , m_keepStatusTimer(0)
    , m_waitPassword(false)
{
}

CAccount::~CAccount() = default;

QString CAccount::uin() const
{
    return m_uin.text();
}

Protocol CAccount::protoId() const
{
    return m_protocol;
}

Network CAccount::network() const
{
    return m_network;
}

Ptr<IZylCore> CAccount::core()
{
    return _core();
}

Ptr<IZylCore const> CAccount::core() const
{
    return _core();
}

Ptr<IZylAccount> CAccount::zylAccount()
{
    return _zylAccount();
}

Ptr<IZylAccount const> CAccount::zylAccount() const
{
    return _zylAccount();
}

Ptr<CAccount> CAccount::_account()
{
    return _this_ptr(this);
}

Ptr<CAccount const> CAccount::_account() const
{
    return _this_ptr(this);
}

void CAccount::init(IProtocol* a_protocol)
{
    LOG_TRACE << (a_protocol ? a_protocol->name().toStdWString() : std::wstring(L"null"));
    Scope const scope(*this);
    CConnectionWriter::init(a_protocol);
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->_cacheAccountById(id(), _this_ptr(this));
}

bool CAccount::isInContactList() const
{
    return isAttachedToZylAccount();
}

bool CAccount::isInZylAccount() const
{
    return isAttachedToZylAccount();
}

QString CAccount::id() const
{
    if (isTemplate())
        return QStringLiteral("[T]") + m_protocol.text();
    return m_network.text() + QStringLiteral("://") + m_uin.text();
}

Ptr<defer::defer_base> CAccount::setCaption(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CAccount::remove()
{
    ZYL_NOT_BUILT();
}

bool CAccount::hasNewMessages() const
{
    ZYL_NOT_BUILT();
}

QString CAccount::resourceName() const
{
    return m_resourceName;
}

QString CAccount::protocolName() const
{
    if (m_iprotocol)
        return m_iprotocol->name();
    return QString(m_protocol.text()).remove(QStringLiteral("://"));
}

double CAccount::activity() const
{
    return 0;
}

int CAccount::messageCount() const
{
    return 0;
}

Buddy CAccount::buddy() const
{
    return Buddy { m_uin.text(), m_network.text() };
}

bool CAccount::IsConnected() const
{
    ZYL_NOT_BUILT();
}

void CAccount::enable(bool)
{
    ZYL_NOT_BUILT();
}

bool CAccount::isEnabled() const
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CAccount::setAvatar(QByteArray const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IIterator<IContact>> CAccount::contactsIterator()
{
    ZYL_NOT_BUILT();
}

Ptr<IConstIterator<IContact>> CAccount::contactsIterator() const
{
    ZYL_NOT_BUILT();
}

IProtocol* CAccount::protocol()
{
    return m_iprotocol;
}

bool CAccount::isContactListLoaded() const
{
    return CConnectionReader::isContactListLoaded();
}

QString CAccount::password() const
{
    ZYL_NOT_BUILT();
}

void CAccount::setPassword(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CAccount::setStatus(ContactStatus const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CAccount::tryStatus(ContactStatus const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CAccount::syncStatus()
{
    ZYL_NOT_BUILT();
}

AccountBuddy CAccount::abuddy() const
{
    return AccountBuddy { m_uin, m_network.text() };
}

AccountTalker CAccount::atalker() const
{
    return AccountTalker(m_uin, m_protocol);
}

void CAccount::sendZylServerAuthorizeRequest(Uin const&)
{
    ZYL_NOT_BUILT();
}

void CAccount::setResourceName(QString const& a_name)
{
    m_resourceName = a_name;
}

void CAccount::onConnected()
{
    ZYL_NOT_BUILT();
}

void CAccount::onDisconnected(bool)
{
    ZYL_NOT_BUILT();
}

std::shared_ptr<CAvatarsRepository> CAccount::avatars() const
{
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    return zylAccount ? zylAccount->_avatars() : std::shared_ptr<CAvatarsRepository>();
}

void CAccount::notifyChangePersonalInfo()
{
    emit updateProperties();
}

void CAccount::notifyContactListDataChange()
{
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        emit zylAccount->contactListDataChanged();
}

Ptr<defer::defer_base> CAccount::setInfo(QHash<VCardKey, QVariant> const&)
{
    ZYL_NOT_BUILT();
}

sequence::deferred_result<void> CAccount::_requestAvatar()
{
    ZYL_NOT_BUILT();
}

QIcon* CAccount::protocolIcon()
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CAccount::sendMessage(Ptr<IMessage> const&)
{
    ZYL_NOT_BUILT();
}

ContactStatus CAccount::expectedStatus() const
{
    ZYL_NOT_BUILT();
}

sequence::deferred_result<void> CAccount::addGroup(Ptr<CZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CAccount::renameGroup(Ptr<CZylContactGroup> const&, QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CAccount::removeGroup(Ptr<CZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

void CAccount::timerEvent(QTimerEvent*)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
