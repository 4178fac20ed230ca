#include "zylaccount.h"

#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "notbuilt.h"
#include "searchresults.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/logger/log.h>
#include <weftline/reference/iterator_impl.h>
#include <weftline/sequence/logic_error.h>
#include <weftline/sequence/notify.h>
#include <zyl/kernel/italker.h>
#include <zyl/paths/safename.h>
#include <zyl/protocol/protocolproperties.h>

#include <QCoreApplication>
#include <QDir>
#include <QMutexLocker>

namespace NKernel {

CZylAccount::CZylAccount(Ptr<CAccountManager> const& a_accountManager, QString const& a_id)
    : CZylAccountNode(a_accountManager)
    , m_id(a_id)
    , m_connectionWanted(false)
    , m_targetStatus(-1)
    , m_xStatusIcon(-1)
    , m_isConnectedNow(false)
    , m_waitAvatar(false)
{
    // Every change of the account's own data is a change of the contact list.
    ZYL_ASSERT(QObject::connect(this, &CZylAccount::updateProperties, this, &CZylAccount::contactListDataChanged));
}

CZylAccount::~CZylAccount() = default;

QString CZylAccount::id() const
{
    QMutexLocker const lock(&m_idLock);
    return m_id;
}

Ptr<IZylCore> CZylAccount::core()
{
    return _core();
}

Ptr<IZylCore const> CZylAccount::core() const
{
    return _core();
}

Ptr<IAccountManager> CZylAccount::accountManager()
{
    return _accountManager();
}

Ptr<CZylAccount> CZylAccount::_zylAccount()
{
    return _this_ptr(this);
}

Ptr<CZylAccount const> CZylAccount::_zylAccount() const
{
    return _this_ptr(this);
}

void CZylAccount::init()
{
    Scope const scope(*this);
    CZylAccountNode::init();
    Ptr<CAccountManager> const manager = _accountManager();
    manager->addZylAccount(_this_ptr(this));
    manager->onZylAccountCreated(_this_ptr<IZylAccount>(this));
}

bool CZylAccount::isInContactList() const
{
    return true;
}

bool CZylAccount::isInZylAccount() const
{
    return true;
}

QString CZylAccount::caption() const
{
    QString const aggregated = CZylAggregator::caption();
    if (!aggregated.isEmpty())
        return aggregated;
    QSet<Ptr<CAccount>> const accounts = allAccounts();
    for (Ptr<CAccount> const& account : accounts) {
        QString const pure = account->pureCaption();
        if (!pure.isEmpty())
            return pure;
    }
    for (Ptr<CAccount> const& account : accounts) {
        QString const nick = account->nickName();
        if (!nick.isEmpty())
            return nick;
    }
    return QCoreApplication::translate("NKernel::CZylAccount", "Я");
}

Ptr<defer::defer_base> CZylAccount::setCaption(QString const& a_caption)
{
    if (a_caption.isEmpty()) {
        throw new notify<undefineError>(
            QCoreApplication::translate("NKernel::CZylAccount", "Ваше имя не может быть пустым."),
            QStringLiteral("@error@"), QString());
    }
    return CZylAggregator::setCaption(a_caption);
}

Ptr<defer::defer_base> CZylAccount::remove()
{
    ZYL_NOT_BUILT();
}

int CZylAccount::statusIcon() const
{
    ZYL_NOT_BUILT();
}

QString CZylAccount::statusTextHeader() const
{
    ZYL_NOT_BUILT();
}

QString CZylAccount::statusText() const
{
    ZYL_NOT_BUILT();
}

bool CZylAccount::hasNewMessages() const
{
    for (Ptr<CZylContact> const& zylContact : allZylContacts()) {
        if (zylContact->hasNewMessages())
            return true;
    }
    return false;
}

Ptr<IIterator<ITalker>> CZylAccount::talkersIterator()
{
    return makeIterator<ITalker>(allAccounts());
}

Ptr<IConstIterator<ITalker>> CZylAccount::talkersIterator() const
{
    return makeConstIterator<ITalker>(allAccounts());
}

Ptr<IZylContactGroup> CZylAccount::group(QString const& a_caption)
{
    return _group(a_caption, Qt::CaseSensitive);
}

Ptr<IZylContactGroup> CZylAccount::group(QString const& a_caption) const
{
    return _group(a_caption, Qt::CaseSensitive);
}

Ptr<IZylContactGroup> CZylAccount::nullGroup()
{
    return _nullGroup();
}

Ptr<IZylContactGroup> CZylAccount::nullGroup() const
{
    return _nullGroup();
}

Ptr<IZylContactGroup> CZylAccount::incomGroup()
{
    return _incomingGroup();
}

Ptr<IZylContactGroup> CZylAccount::incomGroup() const
{
    return _incomingGroup();
}

Ptr<IZylContactGroup> CZylAccount::defaultGroup()
{
    QSet<Ptr<CZylContactGroup>> const groups = allZylGroups();
    return groups.isEmpty() ? Ptr<IZylContactGroup>() : *groups.cbegin();
}

Ptr<IZylContactGroup> CZylAccount::defaultGroup() const
{
    QSet<Ptr<CZylContactGroup>> const groups = allZylGroups();
    return groups.isEmpty() ? Ptr<IZylContactGroup>() : *groups.cbegin();
}

Ptr<IIterator<IZylContactGroup>> CZylAccount::groupsIterator(bool a_withInternal)
{
    return makeIterator<IZylContactGroup>(a_withInternal ? allZylGroupsWithInternal() : allZylGroups());
}

Ptr<IConstIterator<IZylContactGroup>> CZylAccount::groupsIterator(bool a_withInternal) const
{
    return makeConstIterator<IZylContactGroup>(a_withInternal ? allZylGroupsWithInternal() : allZylGroups());
}

Ptr<IAccount> CZylAccount::account(AccountBuddy const& a_buddy)
{
    return _account(a_buddy.uin, Network(a_buddy.net));
}

Ptr<IAccount> CZylAccount::account(AccountBuddy const& a_buddy) const
{
    return _account(a_buddy.uin, Network(a_buddy.net));
}

Ptr<IIterator<IAccount>> CZylAccount::accountsIterator()
{
    return makeIterator<IAccount>(allAccounts());
}

Ptr<IConstIterator<IAccount>> CZylAccount::accountsIterator() const
{
    return makeConstIterator<IAccount>(allAccounts());
}

Ptr<IIterator<IZylContact>> CZylAccount::zylContacts()
{
    return makeIterator<IZylContact>(allZylContacts());
}

Ptr<IConstIterator<IZylContact>> CZylAccount::zylContacts() const
{
    return makeConstIterator<IZylContact>(allZylContacts());
}

Ptr<ISearchResults> CZylAccount::search(QString const& a_uin)
{
    QHash<QString, QVariant> fields;
    fields.insert(PROPERTIES::Uin, a_uin);
    return search(fields);
}

Ptr<ISearchResults> CZylAccount::search(QHash<QString, QVariant> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IZylContactGroup> CZylAccount::createNewGroup(QString const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccount::setStatus(ContactStatus const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccount::setXStatus(int, QString const&, QString const&)
{
    ZYL_NOT_BUILT();
}

ContactStatus CZylAccount::targetStatus() const
{
    ZYL_NOT_BUILT();
}

int CZylAccount::targetXStatusIcon() const
{
    ZYL_NOT_BUILT();
}

QString CZylAccount::targetXStatusText() const
{
    ZYL_NOT_BUILT();
}

QString CZylAccount::targetXStatusHeader() const
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CZylAccount::connect()
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CZylAccount::disconnect()
{
    ZYL_NOT_BUILT();
}

int CZylAccount::xStatusIcon() const
{
    return m_xStatusIcon;
}

QString CZylAccount::xStatusText() const
{
    return m_xStatusText;
}

QString CZylAccount::xStatusHeader() const
{
    return m_xStatusHeader;
}

QString CZylAccount::storagePath() const
{
    // The id names a folder inside the per-user folder and nothing outside.
    QString const path = _core()->zylStoragePath() + paths::safeName(id()) + QDir::separator();
    if (!QDir(path).exists())
        QDir().mkpath(path);
    return path;
}

Ptr<ITalker> CZylAccount::talker(Buddy const&, Buddy const&)
{
    ZYL_NOT_BUILT();
}

QString CZylAccount::profile() const
{
    return id();
}

void CZylAccount::setProfile(QString const& a_profile)
{
    {
        QMutexLocker const lock(&m_idLock);
        m_id = a_profile;
    }
    emit updateProperties();
}

Ptr<IAccount> CZylAccount::accountById(QString const& a_id)
{
    return _accountById(a_id);
}

Ptr<IZylContactGroup> CZylAccount::groupById(QString const& a_id)
{
    return _groupById(a_id);
}

Ptr<IZylContact> CZylAccount::zylContactById(QString const& a_id)
{
    return _zylContactById(a_id);
}

Ptr<IContact> CZylAccount::contactById(QString const& a_id)
{
    return _contactById(a_id);
}

bool CZylAccount::IsConnected() const
{
    return status().value() > ContactStatus::Offline;
}

void CZylAccount::enable(bool) { }

bool CZylAccount::isEnabled() const
{
    return true;
}

Ptr<defer::defer_base> CZylAccount::setAvatar(QByteArray const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccount::signAccountProperiesChanged(Ptr<CAccount> const& a_account)
{
    CZylAccountNode::signAccountProperiesChanged(a_account);
    signChildUpdateProperties(a_account);
    ZYL_ASSERT(QObject::connect(a_account.get(), SIGNAL(updateProperties()), this, SLOT(onAvatarPropertyChange())));
}

void CZylAccount::unsignAccountProperiesChanged(Ptr<CAccount> const& a_account)
{
    unsignChildUpdateProperties(a_account);
    CZylAccountNode::unsignAccountProperiesChanged(a_account);
    QObject::disconnect(a_account.get(), SIGNAL(updateProperties()), this, SLOT(onAvatarPropertyChange()));
}

QSet<Ptr<CTalker>> CZylAccount::allTalkers() const
{
    QSet<Ptr<CTalker>> talkers;
    for (Ptr<CAccount> const& account : allAccounts())
        talkers.insert(account);
    return talkers;
}

std::shared_ptr<CAvatarsRepository> CZylAccount::avatars() const
{
    return _avatars();
}

void CZylAccount::notifyChangePersonalInfo()
{
    emit updateProperties();
}

void CZylAccount::notifyContactListDataChange()
{
    emit contactListDataChanged();
}

Ptr<defer::defer_base> CZylAccount::setInfo(QHash<VCardKey, QVariant> const&)
{
    ZYL_NOT_BUILT();
}

ContactStatus CZylAccount::expectedStatus() const
{
    return m_connectionWanted ? m_targetStatus : ContactStatus(ContactStatus::Offline);
}

void CZylAccount::onAccountConnected(Ptr<CAccount> const& a_account)
{
    if (!m_isConnectedNow) {
        LOG_TRACE << L"Первый подключенный аккаунт. Сообщим о подключении зыл аккаунта";
        m_isConnectedNow = true;
        emit connected();
    }
    emit accountConnected(a_account);
}

void CZylAccount::onAccountDisconnected(Ptr<CAccount> const& a_account)
{
    // Another account's report may already have found every account down
    // and announced it; announcing again would tell it twice.
    if (!m_isConnectedNow) {
        LOG_WARN << L"Отключение аккаунта " << a_account->id().toStdWString()
                 << L" после того, как зыл аккаунт уже отключен";
        return;
    }
    LOG_DEBUG << L"Message: " << L"отключение аккаунта " << a_account->id().toStdWString();
    for (Ptr<CAccount> const& account : allAccounts()) {
        if (account->IsConnected())
            return;
    }
    LOG_TRACE << L"Не найдено не одного подключенного аккаунта. Сообщеним об отключении зыл аккаунта";
    m_isConnectedNow = false;
    emit disconnected();
    emit accountDisconnected(a_account);
}

void CZylAccount::onAccountStatusChanged(Ptr<CAccount> const&, ContactStatus const&) { }

Ptr<defer::defer_base> CZylAccount::_connect()
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CZylAccount::_disconnect()
{
    ZYL_NOT_BUILT();
}

Ptr<CSearchResults> CZylAccount::_searchResult() const
{
    return m_searchResults;
}

void CZylAccount::clearSearch()
{
    m_searchResults = nullptr;
}

void CZylAccount::setWaitAvatar(bool a_wait)
{
    m_waitAvatar = a_wait;
}

void CZylAccount::onAvatarPropertyChange()
{
    if (!m_waitAvatar)
        return;
    auto* const account = dynamic_cast<IAccount*>(sender());
    if (!account)
        ZYL_ASSERT_FAIL("there_is_no_way_to_cast");
    QString const avatarId = account->avatar();
    if (avatarId.isNull())
        return;
    _setAvatar(avatarId);
    m_waitAvatar = false;
    emit updateProperties();
    emit contactListDataChanged();
}

} // namespace NKernel
