#include "zylaccount.h"

#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "notbuilt.h"
#include "searchresults.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include "zylcore.h"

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
    ZYL_NOT_BUILT();
}

bool CZylAccount::isInContactList() const
{
    ZYL_NOT_BUILT();
}

bool CZylAccount::isInZylAccount() const
{
    ZYL_NOT_BUILT();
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
    ZYL_NOT_BUILT();
}

Ptr<IConstIterator<ITalker>> CZylAccount::talkersIterator() const
{
    ZYL_NOT_BUILT();
}

Ptr<IZylContactGroup> CZylAccount::group(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IZylContactGroup> CZylAccount::group(QString const&) const
{
    ZYL_NOT_BUILT();
}

Ptr<IZylContactGroup> CZylAccount::nullGroup()
{
    ZYL_NOT_BUILT();
}

Ptr<IZylContactGroup> CZylAccount::nullGroup() const
{
    ZYL_NOT_BUILT();
}

Ptr<IZylContactGroup> CZylAccount::incomGroup()
{
    ZYL_NOT_BUILT();
}

Ptr<IZylContactGroup> CZylAccount::incomGroup() const
{
    ZYL_NOT_BUILT();
}

Ptr<IZylContactGroup> CZylAccount::defaultGroup()
{
    ZYL_NOT_BUILT();
}

Ptr<IZylContactGroup> CZylAccount::defaultGroup() const
{
    ZYL_NOT_BUILT();
}

Ptr<IIterator<IZylContactGroup>> CZylAccount::groupsIterator(bool)
{
    ZYL_NOT_BUILT();
}

Ptr<IConstIterator<IZylContactGroup>> CZylAccount::groupsIterator(bool) const
{
    ZYL_NOT_BUILT();
}

Ptr<IAccount> CZylAccount::account(AccountBuddy const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IAccount> CZylAccount::account(AccountBuddy const&) const
{
    ZYL_NOT_BUILT();
}

Ptr<IIterator<IAccount>> CZylAccount::accountsIterator()
{
    ZYL_NOT_BUILT();
}

Ptr<IConstIterator<IAccount>> CZylAccount::accountsIterator() const
{
    ZYL_NOT_BUILT();
}

Ptr<IIterator<IZylContact>> CZylAccount::zylContacts()
{
    ZYL_NOT_BUILT();
}

Ptr<IConstIterator<IZylContact>> CZylAccount::zylContacts() const
{
    ZYL_NOT_BUILT();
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
    ZYL_NOT_BUILT();
}

void CZylAccount::setProfile(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IAccount> CZylAccount::accountById(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IZylContactGroup> CZylAccount::groupById(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IZylContact> CZylAccount::zylContactById(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IContact> CZylAccount::contactById(QString const&)
{
    ZYL_NOT_BUILT();
}

bool CZylAccount::IsConnected() const
{
    ZYL_NOT_BUILT();
}

void CZylAccount::enable(bool)
{
    ZYL_NOT_BUILT();
}

bool CZylAccount::isEnabled() const
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CZylAccount::setAvatar(QByteArray const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccount::signAccountProperiesChanged(Ptr<CAccount> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccount::unsignAccountProperiesChanged(Ptr<CAccount> const&)
{
    ZYL_NOT_BUILT();
}

QSet<Ptr<CTalker>> CZylAccount::allTalkers() const
{
    ZYL_NOT_BUILT();
}

std::shared_ptr<CAvatarsRepository> CZylAccount::avatars() const
{
    ZYL_NOT_BUILT();
}

void CZylAccount::notifyChangePersonalInfo()
{
    ZYL_NOT_BUILT();
}

void CZylAccount::notifyContactListDataChange()
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CZylAccount::setInfo(QHash<VCardKey, QVariant> const&)
{
    ZYL_NOT_BUILT();
}

ContactStatus CZylAccount::expectedStatus() const
{
    ZYL_NOT_BUILT();
}

void CZylAccount::onAccountConnected(Ptr<CAccount> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccount::onAccountDisconnected(Ptr<CAccount> const&)
{
    ZYL_NOT_BUILT();
}

void CZylAccount::onAccountStatusChanged(Ptr<CAccount> const&, ContactStatus const&)
{
    ZYL_NOT_BUILT();
}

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
    ZYL_NOT_BUILT();
}

void CZylAccount::setWaitAvatar(bool)
{
    ZYL_NOT_BUILT();
}

void CZylAccount::onAvatarPropertyChange()
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
