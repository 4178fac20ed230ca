/*
 * Joins a user's network accounts into one Zyl account: calls for status, search, groups or avatar
 * go out to the member accounts, and their reports come back as one connection state and one set
 * of signals. The wish and the fact are kept apart: setStatus(), _connect() and _disconnect()
 * record what is wanted and have the accounts sync, while onAccountConnected() and
 * onAccountDisconnected() record what has happened. Searches and avatar changes end later, so each
 * leaves state in the object that its answer clears. Changes to the account's own data reach the
 * contact list through announceListChange().
 */
#include "zylaccount.h"

#include "account.h"
#include "account/writererrors.h"
#include "accountmanager.h"
#include "contact.h"
#include "factory/contactfactory.h"
#include "factory/zylcontactgroupfactory.h"
#include "postfailure.h"
#include "searchresults.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/defer/defer_callbacks.h>
#include <weftline/defer/wait_list.h>
#include <weftline/logger/log.h>
#include <weftline/reference/iterator_impl.h>
#include <weftline/sequence/check_exception.h>
#include <weftline/sequence/logic_error.h>
#include <weftline/sequence/notify.h>
#include <zyl/kernel/italker.h>
#include <zyl/paths/privatefolder.h>
#include <zyl/paths/safename.h>
#include <zyl/protocol/protocolproperties.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QMutexLocker>
#include <QScopedValueRollback>

// Ends a search in endSearch() when no account's search ended without error.
ZYL_DEFINE_ERROR(searchContactFailedError, "Поиск по всем учетным записям завершился неудачей");

namespace NKernel {

// Ends a search asked for while an earlier one still runs; the earlier one goes on untouched.
ZYL_DEFINE_ERROR(searchInProgressError, "Продолжается незавершенный поиск");

namespace {

constexpr char const* kZylAccountContext = "NKernel::CZylAccount";

// Connection changes and the own avatar go only to these.
QList<Ptr<CAccount>> enabledZylAccountMembers(QSet<Ptr<CAccount>> const& a_accounts)
{
    QList<Ptr<CAccount>> enabled;
    for (Ptr<CAccount> const& account : a_accounts) {
        if (account->isEnabled())
            enabled.append(account);
    }
    return enabled;
}

} // namespace

// The account starts with no connection wanted and none reported. A target status of -1 means that
// none has been chosen; setStatus() ignores that value and _connect() replaces it with Online.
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
    ZYL_ASSERT(QObject::connect(
        this, &CZylAccount::updateProperties, this, [this] { announceListChange({ ListChange::NoItem }, false); }));
}

CZylAccount::~CZylAccount() = default;

// Returned as a copy made under the lock, because setProfile() can replace the id while the
// account is in use.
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

// The order counts: the base is initialised first, then the manager takes the account in, and only
// then is its creation announced, so whoever hears of it can already find it at the manager.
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

// Falls back step by step: the aggregated caption, an account's pure caption, an account's nick,
// then a fixed word. The first loop ends before the second starts, so a pure caption on one
// account beats a nick on another. Among several accounts with a caption the choice follows the
// set's order, which is not fixed.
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

// An empty name is refused by a throw from the call itself, not through the returned defer. The
// exception is thrown as a pointer, so a handler has to catch the pointer type.
Ptr<defer::defer_base> CZylAccount::setCaption(QString const& a_caption)
{
    if (a_caption.isEmpty()) {
        throw new notify<undefineError>(
            QCoreApplication::translate("NKernel::CZylAccount", "Ваше имя не может быть пустым."),
            QStringLiteral("@error@"), QString());
    }
    return CZylAggregator::setCaption(a_caption);
}

// Removal waits for the disconnect. The caller gets a separate defer, completed after the manager
// has let the account go; if the disconnect fails, the error goes to that defer and the account
// stays with the manager.
Ptr<defer::defer_base> CZylAccount::remove()
{
    Ptr<defer::defer_base> const disconnected = disconnect();
    Ptr<defer::defer_base> const result = _new_ptr(new defer::defer_base);
    disconnected->addCallback(
        defer::callback::method(&CZylAccount::remove_continue_after_disconnect, _this_ptr(this), result));
    disconnected->addErrback(defer::callback::_toError_void(result));
    return result;
}

void CZylAccount::remove_continue_after_disconnect(Ptr<defer::defer_base> const& a_result)
{
    Ptr<CAccountManager> const manager = _accountManager();
    ZYL_ASSERT(manager);
    // The active account is unset before the removal, so the manager does not keep as active an
    // account it no longer lists.
    if (manager->activeZylAccount().get() == static_cast<IZylAccount*>(this))
        manager->unsetActiveZylAccount();
    manager->removeZylAccount(_this_ptr(this));
    a_result->done();
}

int CZylAccount::statusIcon() const
{
    return m_xStatusIcon;
}

QString CZylAccount::statusTextHeader() const
{
    return m_xStatusHeader;
}

QString CZylAccount::statusText() const
{
    return m_xStatusText;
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

// Whichever group comes first in the set, so with several groups the choice is not fixed; null
// when there is none. Internal groups are not considered.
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

// One search runs at a time, and m_searchResults marks it until endSearch() clears it. A second
// call still gets a results object of its own, already ended with an error, so the caller handles
// both cases in the same way.
Ptr<ISearchResults> CZylAccount::search(QHash<QString, QVariant> const& a_fields)
{
    Ptr<CSearchResults> const results = _new_ptr(new CSearchResults(_this_ptr(this)));
    if (m_searchResults) {
        results->result()->error(notification::CError(searchInProgressError));
        return results;
    }
    // Stored before the accounts begin, since _searchResult() hands out this object while they
    // search.
    m_searchResults = results;
    // True for a search by uin alone: a uin by itself gives true, a uin with one more field gives
    // false.
    bool const oneUin = a_fields.size() == 1 && a_fields.contains(PROPERTIES::Uin);
    Ptr<defer::wait_list<void>> const searches = defer::create_wait_list();
    for (Ptr<CAccount> const& account : allAccounts())
        searches->addDefer(account->_beginSearch(a_fields, oneUin));
    // The first account that ends its search without error ends the whole.
    searches->wait_all_error();
    Ptr<CZylAccount> const self = _this_ptr(this);
    // The outcomes are crossed on purpose: the list waits for all to fail, so its success means
    // that nobody found anything (false) and its error means that one search ended well (true).
    searches->addCallback(defer::callback::method(&CZylAccount::endSearch, self, results, false));
    searches->addErrback(defer::callback::method(&CZylAccount::endSearch, self, results, true));
    return results;
}

// The search is cleared before the result is announced, so a listener may start the next search
// from its callback. The results come as an argument because the member no longer holds them by
// then.
void CZylAccount::endSearch(Ptr<CSearchResults> const& a_results, bool a_found)
{
    clearSearch();
    if (a_found)
        a_results->result()->done();
    else
        a_results->result()->error(notification::CError(searchContactFailedError));
}

// An empty caption gets the default name, then the same name with 1, 2 and so on until group()
// finds none. With the plain name and number 1 taken, the new group gets number 2. The lookup is
// case-sensitive.
Ptr<IZylContactGroup> CZylAccount::createNewGroup(QString const& a_caption)
{
    LOG_INFO << L"Создать новую группу " << a_caption.toStdWString();
    QString caption = a_caption;
    if (caption.isEmpty()) {
        caption = QCoreApplication::translate(kZylAccountContext, "Новая группа");
        for (int counter = 1; group(caption); ++counter)
            caption = QCoreApplication::translate(kZylAccountContext, "Новая группа %1").arg(counter);
    }
    Ptr<CZylContactGroupFactory> const factory = _accountManager()->_groupFactory();
    Ptr<CZylContactGroup> const made = factory->_create(caption, _this_ptr(this), QString());
    // The factory may hand back a group that is already in the contact list; that one is returned
    // as it is, neither attached nor sent to the accounts again.
    if (!made->isInContactList()) {
        factory->_attache(made);
        addToAccounts(made);
    }
    return made;
}

// Offers the group to every account and judges the outcome once the last has answered. The group
// must already be attached, since the final check looks for it in allZylGroups(). Without accounts
// no answer comes and the group stays.
void CZylAccount::addToAccounts(Ptr<CZylContactGroup> const& a_group)
{
    QSet<Ptr<CAccount>> const accounts = allAccounts();
    // A group no server took and one refused goes again, as it came, once
    // every account has answered: the list is left as it was.
    struct Answers
    {
        int pending = 0;
        bool taken = false;
        bool refused = false;
    };
    // Shared by the callbacks, which run after this method has returned. The full count is set
    // before the first request, so an account that answers at once cannot bring it to zero early.
    auto const answers = std::make_shared<Answers>();
    answers->pending = accounts.size();
    Ptr<CZylAccount> const self = _this_ptr(this);
    auto const answered = [self, a_group, answers] {
        // The decrement comes first so that every answer is counted. With three accounts the count
        // goes 2, 1, 0 and only the third answer gets past it. The group then goes only if no
        // account took it, at least one server refused it, it holds no accounts or contacts and it
        // is still in the list.
        if (--answers->pending > 0 || answers->taken || !answers->refused || !a_group->allAccounts().isEmpty()
            || a_group->zylContactsCount() > 0 || !self->allZylGroups().contains(a_group))
            return;
        self->detachGroup(a_group);
        emit self->contactListChangedByUser(true);
    };
    for (Ptr<CAccount> const& account : accounts) {
        sequence::deferred_result<void> const added = account->addGroup(a_group);
        added.add_callback([answers, answered] {
            answers->taken = true;
            answered();
        });
        added.add_exception_callback([a_group, account, answers, answered](sequence::exception const& a_error) {
            showGroupNotAddedError(a_error, a_group, account);
            // Other errors are shown to the user but do not count as a refusal: a group that met
            // only those stays in the list.
            answers->refused = answers->refused || isServerRefusal(a_error);
            answered();
        });
    }
}

// The target is remembered even while no connection is wanted, and a value of -1 leaves it as it
// was. An offline target also ends the wish to connect through _disconnect(), so an online status
// set afterwards is only stored until connect() is called.
void CZylAccount::setStatus(ContactStatus const& a_status)
{
    if (a_status.value() != -1) {
        if (a_status != m_targetStatus)
            announceListChange({ ListChange::NoItem }, false);
        m_targetStatus = a_status;
    }
    if (!m_connectionWanted)
        return;
    if (m_targetStatus.value() <= ContactStatus::Offline)
        _disconnect();
    else
        _connect();
}

void CZylAccount::setXStatus(int a_icon, QString const& a_header, QString const& a_text)
{
    if (a_icon != m_xStatusIcon || a_text != m_xStatusText || a_header != m_xStatusHeader)
        announceListChange({ ListChange::NoItem }, false);
    // Stored before the accounts are asked, because the targetXStatus getters answer from these
    // fields. The result of changeAccountsXStatus() is not used: with no account connected it is
    // an error, yet the values remain as the target.
    m_xStatusIcon = a_icon;
    m_xStatusHeader = a_header;
    m_xStatusText = a_text;
    changeAccountsXStatus();
    emit updateProperties();
    announceListChange({ ListChange::NoItem }, false);
}

ContactStatus CZylAccount::targetStatus() const
{
    return m_targetStatus;
}

int CZylAccount::targetXStatusIcon() const
{
    return m_xStatusIcon;
}

QString CZylAccount::targetXStatusText() const
{
    return m_xStatusText;
}

QString CZylAccount::targetXStatusHeader() const
{
    return m_xStatusHeader;
}

Ptr<defer::defer_base> CZylAccount::connect()
{
    return _connect();
}

Ptr<defer::defer_base> CZylAccount::disconnect()
{
    return _disconnect();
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

// Creates the folder on first use, so even this const getter may write to disk. The path ends with
// a separator, ready for a file name to be appended.
QString CZylAccount::storagePath() const
{
    // The id names a folder inside the per-user folder and nothing outside.
    QString const path = _core()->zylStoragePath() + paths::safeName(id()) + QDir::separator();
    if (!QDir(path).exists())
        paths::makePrivateFolder(path);
    return path;
}

// Looks in three places, in order: an own account with this uin and network, a contact under the
// given account, and last a free contact of this Zyl account. An own account wins even when
// a_account names another one. An incomplete a_account, an unknown one or a null contact leads on
// to the free contact.
Ptr<ITalker> CZylAccount::talker(Buddy const& a_talker, Buddy const& a_account)
{
    LOG_DEBUG << L"Получение talker'а из пары собеседников " << a_talker << L" " << a_account;
    if (Ptr<CAccount> const own = _cache()->getAccount(AccountBuddy { AccountUin(a_talker.uin), a_talker.net }))
        return own;
    LOG_TRACE << L"Найти не удалось. Попробуем поискать его как контакт в аккаунте " << a_account;
    Ptr<CContactFactory> const contacts = _accountManager()->_contactFactory();
    if (!a_account.uin.isEmpty() && !a_account.net.isEmpty()) {
        if (Ptr<CAccount> const account
            = _cache()->getAccount(AccountBuddy { AccountUin(a_account.uin), a_account.net })) {
            if (Ptr<CContact> const contact = contacts->_create(Uin(a_talker.uin), account))
                return contact;
        }
    }
    LOG_TRACE << L"Ничего найти не удалось, попробуем создать свободный контакт";
    return contacts->_create(Uin(a_talker.uin), Network(a_talker.net), _this_ptr(this));
}

QString CZylAccount::profile() const
{
    return id();
}

void CZylAccount::setProfile(QString const& a_profile)
{
    {
        // The lock ends before the signal is sent, so a slot can call id(), which takes the same
        // lock.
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

void CZylAccount::finishSlicedWork()
{
    for (Ptr<CAccount> const& account : allAccounts())
        account->finishSlicedWork();
}

// Goes by status() and not by m_isConnectedNow, which moves only when an account's report is
// handled.
bool CZylAccount::IsConnected() const
{
    return status().value() > ContactStatus::Offline;
}

// The Zyl account cannot be switched off: the argument is ignored and isEnabled() stays true.
void CZylAccount::enable(bool) { }

bool CZylAccount::isEnabled() const
{
    return true;
}

// Stores the picture here, then sends it to the enabled accounts. The success returned on this
// path tells of the local copy only; the accounts answer later, and onAvatarPropertyChange() takes
// over the first new picture id one of them reports.
Ptr<defer::defer_base> CZylAccount::setAvatar(QByteArray const& a_image)
{
    // Refused before anything is stored, also when the one account would
    // get it, so that the user reads this text and not the protocol's.
    if (QImage::fromData(a_image).isNull()) {
        throw new CCheckException(
            QCoreApplication::translate(kZylAccountContext, "Формат аватарки не распознан. Выбере аватрку заново"));
    }
    if (!hasAggregatedInfo()) {
        // Without a copy of its own the Zyl account shows its default
        // child's picture, so the child gets it.
        Ptr<CAccount> const child = dyn_cast<CAccount>(_defaultChild());
        return child ? child->setAvatar(a_image) : defer::create_error();
    }
    setAvavtar(a_image);
    setWaitAvatar(true);
    // All the old ids are noted before the first account gets the picture. An account that reports
    // at once ends the wait and clears the notes; were they made in the sending loop, later ones
    // would be added after that.
    QList<Ptr<CAccount>> const enabled = enabledZylAccountMembers(allAccounts());
    for (Ptr<CAccount> const& account : enabled)
        m_avatarsAtRequest.insert(account->id(), account->avatar());
    Ptr<defer::wait_list<void>> const sent = defer::create_wait_list();
    for (Ptr<CAccount> const& account : enabled) {
        Ptr<defer::defer_base> const stored = account->setAvatar(a_image);
        postFailureOf(stored);
        sent->addDefer(stored);
    }
    sent->wait_any_done();
    // Once the sending has failed nothing is left to wait for. Without this, an account's later
    // change of picture would be taken for the answer to this request.
    sent->addErrback(defer::callback::method(&CZylAccount::setWaitAvatar, _this_ptr(this), false));
    return defer::create_success();
}

void CZylAccount::signAccountProperiesChanged(Ptr<CAccount> const& a_account)
{
    CZylAccountNode::signAccountProperiesChanged(a_account);
    signChildUpdateProperties(a_account);
    ZYL_ASSERT(QObject::connect(a_account.get(), SIGNAL(updateProperties()), this, SLOT(onAvatarPropertyChange())));
}

// Has to undo each connection made in signAccountProperiesChanged(). One left behind would add up
// when the account is signed again, and the slot would run twice for one signal.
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
    announceListChange({ ListChange::NoItem }, false);
}

void CZylAccount::storedPropertiesChanged()
{
    notifyContactListDataChange();
}

// m_listChange holds the change only while the signal runs, so listChange() has to be read in a
// directly called slot. The rollback puts back the previous value, so a nested announcement leaves
// the outer one's change in place.
void CZylAccount::announceListChange(ListChange const& a_change, bool a_link)
{
    QScopedValueRollback<ListChange> const announced(m_listChange, a_change);
    if (a_link)
        emit contactListLinkChanged();
    else
        emit contactListDataChanged();
}

IZylAccount::ListChange CZylAccount::listChange() const
{
    return m_listChange;
}

// Works only when the Zyl account has data of its own. Unlike setAvatar(), it does not pass the
// data to the default child but returns an error.
Ptr<defer::defer_base> CZylAccount::setInfo(QHash<VCardKey, QVariant> const& a_info)
{
    if (!hasAggregatedInfo())
        return defer::create_error();
    aggregateData(true);
    CPerson::setInfo(a_info, true);
    return defer::create_success();
}

ContactStatus CZylAccount::expectedStatus() const
{
    return m_connectionWanted ? m_targetStatus : ContactStatus(ContactStatus::Offline);
}

// connected() is sent for the first account only, before that account's own signal;
// accountConnected() follows for every report.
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
    // The reporting account is asked too, so it must already count as offline when it reports.
    // With A and B online, A's report stops here because B is connected; B's report finds nobody
    // and goes on.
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
    LOG_TRACE << L"Подключить все аккаунты со статусом " << m_targetStatus.toString().toStdWString();
    // No status chosen yet (a new profile): the user signs on visible, as
    // the start-up screen promises; a chosen one comes from the list.
    if (m_targetStatus.value() == -1)
        m_targetStatus = ContactStatus(ContactStatus::Online);
    // An offline target is an error and leaves m_connectionWanted as it was; a status above
    // Offline has to be set first.
    if (m_targetStatus.value() <= ContactStatus::Offline) {
        LOG_INFO << L"Статус не совместим с подключением";
        return defer::create_error();
    }
    QList<Ptr<CAccount>> const enabled = enabledZylAccountMembers(allAccounts());
    if (m_connectionWanted) {
        LOG_TRACE << L"Уже подключены, просто обновим статусы всех аккаунтов";
        for (Ptr<CAccount> const& account : enabled)
            account->syncStatus();
        return defer::create_success();
    }
    // Set before the accounts sync, because expectedStatus() answers Offline until this flag is
    // up.
    m_connectionWanted = true;
    LOG_TRACE << L"Первое подключение зыл аккаунта";
    Ptr<defer::wait_list<void>> const synced = defer::create_wait_list();
    for (Ptr<CAccount> const& account : enabled)
        synced->addDefer(account->syncStatus());
    synced->wait_all_done();
    return synced;
}

// Drops the wish to connect but keeps the target status, so a later connect() returns to the same
// status. Here too the flag changes before the sync, so that expectedStatus() already answers
// Offline.
Ptr<defer::defer_base> CZylAccount::_disconnect()
{
    LOG_TRACE << L"Отключить все акканты";
    m_connectionWanted = false;
    QList<Ptr<CAccount>> const enabled = enabledZylAccountMembers(allAccounts());
    // Nothing has to go offline, so the Zyl account is already disconnected.
    if (enabled.isEmpty())
        return defer::create_success();
    Ptr<defer::wait_list<void>> const synced = defer::create_wait_list();
    for (Ptr<CAccount> const& account : enabled)
        synced->addDefer(account->syncStatus());
    synced->wait_any_done();
    return synced;
}

Ptr<defer::defer_base> CZylAccount::changeAccountsXStatus()
{
    LOG_TRACE << L"Изменить Х статус всех аккаунтов";
    Ptr<defer::wait_list<void>> const changed = defer::create_wait_list();
    // Tells whether the list received any request. Without one there is no answer to wait for, so
    // the caller gets an error and not an empty list.
    bool asked = false;
    for (Ptr<CAccount> const& account : allAccounts()) {
        if (account->isConnected()) {
            changed->addDefer(account->changeXStatus());
            asked = true;
        }
    }
    changed->wait_any_done();
    if (asked)
        return changed;
    LOG_TRACE << L"Все аккаунт неподключены, невозможно изменить Х статус аккаунтов";
    return defer::create_error();
}

Ptr<CSearchResults> CZylAccount::_searchResult() const
{
    return m_searchResults;
}

void CZylAccount::clearSearch()
{
    m_searchResults = nullptr;
}

// Ending the wait also drops the noted picture ids, so that they cannot be compared with those of
// a later request.
void CZylAccount::setWaitAvatar(bool a_wait)
{
    m_waitAvatar = a_wait;
    if (!a_wait)
        m_avatarsAtRequest.clear();
}

// Finds the reporting account through sender(), so it works only as a slot run by an account's
// signal; a direct call would end in the assertion while an avatar is awaited.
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
    // An account's unrelated change still shows its old picture.
    auto const before = m_avatarsAtRequest.constFind(account->id());
    // If the account showed "a1" at the request, a report with "a1" is passed over and the wait
    // goes on; a report with "b2" is taken and ends it, so later reports stop at the first check.
    if (before != m_avatarsAtRequest.cend() && *before == avatarId)
        return;
    _setAvatar(avatarId);
    setWaitAvatar(false);
    emit updateProperties();
    announceListChange({ ListChange::NoItem }, false);
}

} // namespace NKernel
