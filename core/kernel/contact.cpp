#include "contact.h"

#include "account.h"
#include "accountmanager.h"
#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/reference/iterator_impl.h>

namespace NKernel {

namespace {

QString contactId(Ptr<CAccount> const& a_account, Uin const& a_uin)
{
    if (!a_account)
        return a_uin.text();
    return a_account->network().text() + QStringLiteral("://") + a_uin.text() + QLatin1Char('#') + a_account->uin();
}

} // namespace

CContact::CContact(Ptr<CAccount> const& a_account, Uin const& a_uin)
    : CProtocolContact(a_account, a_uin)
    , m_hasNotReadedMessages(false)
    , m_id(contactId(a_account, a_uin))
{
}

CContact::~CContact() = default;

Ptr<CContact> CContact::_contact()
{
    return _this_ptr(this);
}

Ptr<CContact const> CContact::_contact() const
{
    return _this_ptr(this);
}

QString CContact::id() const
{
    return m_id;
}

Ptr<IZylCore> CContact::core()
{
    return _core();
}

Ptr<IZylCore const> CContact::core() const
{
    return _core();
}

QString CContact::uin() const
{
    return _uin();
}

Ptr<IAccount> CContact::account()
{
    return _account();
}

Ptr<IAccount> CContact::account() const
{
    return _account();
}

Ptr<IZylContact> CContact::zylContact()
{
    return _zylContact();
}

Ptr<IZylContact> CContact::zylContact() const
{
    return _zylContact();
}

void CContact::init()
{
    Scope const scope(*this);
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->_cacheContactById(id(), _this_ptr(this));
}

bool CContact::isInContactList() const
{
    Ptr<CZylContact> const zylContact = _zylContact();
    return zylContact && zylContact->isInContactList();
}

bool CContact::isInZylAccount() const
{
    Ptr<CZylContact> const zylContact = _zylContact();
    return zylContact && zylContact->isInZylAccount();
}

Ptr<defer::defer_base> CContact::setCaption(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CContact::remove()
{
    ZYL_NOT_BUILT();
}

bool CContact::hasNewMessages() const
{
    return m_hasNotReadedMessages;
}

QString CContact::resourceName() const
{
    ZYL_NOT_BUILT();
}

Protocol CContact::protoId() const
{
    return _protocol();
}

Network CContact::network() const
{
    return _network();
}

QString CContact::protocolName() const
{
    return _account()->protocolName();
}

double CContact::activity() const
{
    ZYL_NOT_BUILT();
}

int CContact::messageCount() const
{
    ZYL_NOT_BUILT();
}

Buddy CContact::buddy() const
{
    return Buddy { _uin(), _network().text() };
}

bool CContact::isInProtocolContactList() const
{
    QSet<Ptr<CZylContactGroup>> const groups = allGroups();
    if (groups.size() >= 3)
        return true;
    if (groups.size() != 1)
        return false;
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    return !zylAccount || *groups.cbegin() != zylAccount->_incomingGroup();
}

Ptr<defer::defer_base> CContact::addToGroup(Ptr<IZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CContact::removeFromGroup(Ptr<IZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CContact::move(Ptr<IZylContactGroup> const&, Ptr<IZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

bool CContact::isTemplate() const
{
    return _account()->isTemplate();
}

Ptr<defer::defer_base> CContact::sendAuthorizationRequest(QString const&)
{
    ZYL_NOT_BUILT();
}

bool CContact::isAuthorized()
{
    return false;
}

Ptr<IIterator<IZylContactGroup>> CContact::groups()
{
    return makeIterator<IZylContactGroup>(allGroups());
}

Ptr<IConstIterator<IZylContactGroup>> CContact::groups() const
{
    return makeConstIterator<IZylContactGroup>(allGroups());
}

Ptr<defer::defer_base> CContact::detach()
{
    ZYL_NOT_BUILT();
}

QIcon* CContact::protocolIcon()
{
    ZYL_NOT_BUILT();
}

void CContact::setPreloadGroup(QList<Ptr<IZylContactGroup>> const&)
{
    ZYL_NOT_BUILT();
}

void CContact::autorize(bool)
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CContact::sendMessage(Ptr<IMessage> const&)
{
    ZYL_NOT_BUILT();
}

void CContact::requestInfo()
{
    ZYL_NOT_BUILT();
}

void CContact::allMessagesReaded()
{
    ZYL_NOT_BUILT();
}

bool CContact::isTyping()
{
    return propertyValue(QStringLiteral("typing"), QString()).toBool();
}

bool CContact::sendFiles(QStringList const&)
{
    ZYL_NOT_BUILT();
}

std::shared_ptr<CAvatarsRepository> CContact::avatars() const
{
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    return zylAccount ? zylAccount->_avatars() : std::shared_ptr<CAvatarsRepository>();
}

void CContact::notifyChangePersonalInfo()
{
    emit updateProperties();
}

void CContact::notifyContactListDataChange()
{
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        emit zylAccount->contactListDataChanged();
}

Ptr<defer::defer_base> CContact::setInfo(QHash<VCardKey, QVariant> const&)
{
    ZYL_NOT_BUILT();
}

sequence::deferred_result<void> CContact::_requestAvatar()
{
    ZYL_NOT_BUILT();
}

void CContact::setHasNotReadedMessages(bool a_has)
{
    if (m_hasNotReadedMessages == a_has)
        return;
    m_hasNotReadedMessages = a_has;
    emit updateProperties();
}

void CContact::_removeFromAllGroups()
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
