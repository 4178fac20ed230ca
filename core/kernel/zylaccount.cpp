#include "zylaccount.h"

#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "notbuilt.h"
#include "searchresults.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/reference/iterator_impl.h>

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
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CZylAccount::setCaption(QString const&)
{
    ZYL_NOT_BUILT();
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
    ZYL_NOT_BUILT();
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

Ptr<ISearchResults> CZylAccount::search(QString const&)
{
    ZYL_NOT_BUILT();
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
    ZYL_NOT_BUILT();
}

QString CZylAccount::xStatusText() const
{
    ZYL_NOT_BUILT();
}

QString CZylAccount::xStatusHeader() const
{
    ZYL_NOT_BUILT();
}

QString CZylAccount::storagePath() const
{
    ZYL_NOT_BUILT();
}

Ptr<ITalker> CZylAccount::talker(Buddy const&, Buddy const&)
{
    ZYL_NOT_BUILT();
}

QString CZylAccount::profile() const
{
    return m_id;
}

void CZylAccount::setProfile(QString const&)
{
    ZYL_NOT_BUILT();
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
    ZYL_NOT_BUILT();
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
}

void CZylAccount::unsignAccountProperiesChanged(Ptr<CAccount> const& a_account)
{
    unsignChildUpdateProperties(a_account);
    CZylAccountNode::unsignAccountProperiesChanged(a_account);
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

void CZylAccount::onAccountConnected(Ptr<CAccount> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccount::onAccountDisconnected(Ptr<CAccount> const&)
{
    ZYL_NOT_BUILT();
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

void CZylAccount::setWaitAvatar(bool a_wait)
{
    m_waitAvatar = a_wait;
}

void CZylAccount::onAvatarPropertyChange()
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
