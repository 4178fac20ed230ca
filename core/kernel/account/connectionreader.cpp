/*
 * Follows the connection's state from report to report, places the contacts of a freshly received
 * list and keeps the account's settings store. A state report leads to the loading, connected or
 * disconnected hooks, and the last of these is followed by dropping what the session gave the
 * account. The end of the list starts a walk over the contacts in slices driven by a zero timer;
 * an early finish and a disconnection share its position and its list. Settings changes pass
 * through a small notification mode that can announce, swallow or gather them.
 */
#include "account/connectionreader.h"

#include "account.h"
#include "account/readerguard.h"
#include "contact.h"
#include "kernellog.h"
#include "zylaccount.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/application/heap_return.h>
#include <weftline/logger/log.h>
#include <zyl/application/izylapplication.h>
#include <zyl/protocol/iconnection.h>
#include <zyl/protocol/protocolproperties.h>

#include <algorithm>
#include <array>
#include <utility>

namespace NKernel {

namespace {

// The key whose value setSetting leaves out of the log.
QString const kReaderSecretSetting = NZylNetwork::accountProxyPass;

// The table is indexed by the state's number, so its order must follow the state constants: 2
// gives "connecting". Numbers outside 0 to 6 give "undefine" instead of reading past the table.
std::wstring readerStateName(int a_state)
{
    static std::array<wchar_t const*, 7> const kReaderStateNames { L"unknown", L"disconnected", L"connecting",
        L"logginIn", L"loading", L"connected", L"loggout" };
    if (a_state < 0 || a_state >= int(kReaderStateNames.size()))
        return L"undefine";
    return kReaderStateNames[a_state];
}

} // namespace

CConnectionReader::CConnectionReader(Ptr<CZylCore> const& a_core, Ptr<CZylAccount> const& a_zylAccount)
    : CAccountNode(a_core, a_zylAccount)
    , m_previousState(csUnknown)
    , m_settingsNotifyType(NotifyImmediate)
    , m_isContactListLoaded(false)
    , m_inSearch(false)
    , m_loggedInElsewhere(false)
    , m_connectionErrorShown(false)
{
    // With a zero interval the next slice runs from the event loop, after the events already
    // waiting. Being single shot, the timer has to be started again by each slice that leaves work
    // behind.
    m_listPlacingTurn.setSingleShot(true);
    m_listPlacingTurn.setInterval(0);
    QObject::connect(
        &m_listPlacingTurn, &QTimer::timeout, [this] { guardCallback(L"placeListSlice", [&] { placeListSlice(); }); });
}

CConnectionReader::~CConnectionReader() = default;

QList<QString> CConnectionReader::settings(bool a_nonLocalOnly) const
{
    return guardCallback(L"settings", [&] {
        QList<QString> keys;
        for (auto it = m_settings.constBegin(); it != m_settings.constEnd(); ++it) {
            if (!a_nonLocalOnly || !it->local)
                keys.append(it.key());
        }
        return keys;
    });
}

AccountSettings CConnectionReader::settingsHash() const
{
    return guardCallback(L"settingsHash", [&] { return m_settings; });
}

// A key that is not stored reads as a default-made setting, so the caller can't tell it from one
// stored with that same value.
QVariant CConnectionReader::setting(QString const& a_key) const
{
    return guardCallback(L"setting", [&] {
        LOG_DEBUG << L"Запрос настройки: key " << a_key.toStdWString();
        return m_settings.value(a_key).value;
    });
}

void CConnectionReader::setSetting(QString const& a_key, QVariant const& a_value, bool a_local)
{
    guardCallback(L"setSetting", [&] {
        if (a_key == kReaderSecretSetting)
            LOG_INFO << L"Установка настройки: key " << a_key.toStdWString() << L", local " << a_local;
        else
            LOG_INFO << L"Установка настройки: key " << a_key.toStdWString() << L", value " << a_value << L", local "
                     << a_local;
        // An unchanged value keeps its old flag and is not announced.
        if (m_settings.value(a_key).value == a_value)
            return;
        m_settings.insert(a_key, Setting { a_value, a_local });
        emitSettingsChanged();
    });
}

// Replaces the store whole, keys missing from a_settings included, and announces nothing, whatever
// the notification mode is.
void CConnectionReader::setSettingsHash(AccountSettings const& a_settings)
{
    guardCallback(L"setSettingsHash", [&] { m_settings = a_settings; });
}

void CConnectionReader::onStateChanged()
{
    guardCallback(L"onStateChanged", [&] {
        int const current = state();
        LOG_INFO << L"[notify] " << L"измнение состояния подключения. Новое состояние " << readerStateName(current)
                 << L". Предыдущее " << readerStateName(m_previousState);
        switch (current) {
        case csUnknown:
        case csLoggingIn:
        case csLoading:
        case csLoggingOut:
            LOG_TRACE << L"При переходе в это состояние не каких действий не предпринимаем";
            break;
        case csDisconnected:
            LOG_TRACE << L"Мы отключились. Надо подчистить себя (статусы, КЛ и тд)";
            // The list is unloaded first, which stops the placing, so no slice runs over contacts
            // that the clean-up below is emptying.
            if (m_isContactListLoaded)
                onContactListUnloaded();
            // A repeated report of the same state does not clean up twice. The first report after
            // construction does clean up, since the previous state starts as csUnknown.
            if (m_previousState != csDisconnected) {
                onDisconnected(m_previousState == csConnected);
                clearAfterDisconnect();
            }
            break;
        case csConnecting:
            m_loggedInElsewhere = false;
            m_connectionErrorShown = false;
            if (m_previousState != csLoading)
                onLoading();
            break;
        case csConnected:
            LOG_TRACE << L"Все загружено и готово к работе";
            // Coming straight from a state before csConnecting, the account has not had onLoading
            // yet; it is called here so that onConnected still follows it.
            if (m_previousState < csConnecting) {
                LOG_CRITICAL << L"Стадия загрузки была пропущена";
                onLoading();
            }
            if (m_previousState != csConnected) {
                onConnected();
                m_reconnectingAfterLoss = false;
                Ptr<CAccount> const account = _account();
                account->_requestInfo(account);
                account->changeXStatus();
            }
            break;
        default:
            ZYL_ASSERT_FAIL("no case assert");
        }
        // The state is read again, not taken from the value at the top, because it may have moved
        // on while the handlers above ran.
        m_previousState = state();
    });
}

void CConnectionReader::onContactListLoaded()
{
    guardCallback(L"onContactListLoaded", [&] {
        finishRegroup();
        if (m_isContactListLoaded) {
            LOG_ERROR << L"Протокол более чем один раз сообщает, что контакт лист загружен";
            return;
        }
        LOG_INFO << L"[notify] " << L"контакт лист загружен";
        // Set before the placing starts: from here on addContactGroup changes a contact's groups
        // at once instead of holding the new id, and a second report is turned away above.
        m_isContactListLoaded = true;
        m_listPlacing = _allContactsList();
        m_listPlaced = 0;
        placeListSlice();
    });
}

// A long list's contacts are placed a slice a turn: at 100,000 the whole
// pass held the thread for a fifth of a second.
void CConnectionReader::placeListSlice(size_t a_budget)
{
    // Comparing what is left with the budget avoids adding a huge budget to the position. With
    // 5000 contacts and a budget of 2000 the slices end at 2000, 4000 and 5000.
    size_t const end = m_listPlacing.size() - m_listPlaced > a_budget ? m_listPlaced + a_budget : m_listPlacing.size();
    for (; m_listPlaced < end; ++m_listPlaced) {
        // The reference is taken out of the list, so a placed contact is not kept alive by it
        // until the last slice.
        Ptr<CContact> const contact = std::exchange(m_listPlacing[m_listPlaced], nullptr);
        contact->syncGroupIds();
        // Servers tell only of the contacts that are online: one that the
        // server left unspoken of is offline, also after a reconnection has
        // forgotten what it was.
        if (contact->CPerson::status() == ContactStatus::Unknown)
            contact->updateProtocolStatus(ContactStatus::Offline);
    }
    if (m_listPlaced < m_listPlacing.size()) {
        m_listPlacingTurn.start();
        return;
    }
    // Stops a turn still asked for when finishSlicedWork got here ahead of the timer, and empties
    // the list, which is how the placing is known to be over.
    dropListPlacing();
    // Must wait for the last contact: until its ids are synced it may still sit in a group that
    // this list has left behind.
    removeGroupsLeftByList();
    // The account's state changed: its watchers learn that the whole list is
    // in.
    if (Ptr<CAccount> const account = _account())
        emit account->updateProperties();
    // The list's records and the buffers that carried them are freed.
    heapReturn::whenIdle();
}

// Passing the full length as the budget makes the slice reach the end in one call, so the closing
// steps of the placing run here too and not in a later turn.
void CConnectionReader::finishSlicedWork()
{
    guardCallback(L"finishSlicedWork", [&] {
        finishRegroup();
        if (!m_listPlacing.empty())
            placeListSlice(m_listPlacing.size());
    });
}

void CConnectionReader::dropListPlacing()
{
    m_listPlacingTurn.stop();
    m_listPlacing = {};
    m_listPlaced = 0;
}

void CConnectionReader::onSettingsChanged() { }

bool CConnectionReader::isContactListLoaded() const
{
    return m_isContactListLoaded;
}

void CConnectionReader::onContactListUnloaded()
{
    finishRegroup();
    ZYL_ASSERT(m_isContactListLoaded);
    // Until the next list is in, contacts with groups have their new ids held again by
    // addContactGroup.
    m_isContactListLoaded = false;
    dropListPlacing();
    m_groupsBeforeList.clear();
    m_formerGroups.reset();
}

// Answers false when the core or its application is already gone, so the clean-up then runs in
// full.
bool CConnectionReader::isEndingWithTheProcess() const
{
    Ptr<CZylCore> const core = _core();
    Ptr<IZylApplication> const application = core ? core->application() : Ptr<IZylApplication>();
    return application && quitting::hasBegun(*application);
}

void CConnectionReader::clearAfterDisconnect()
{
    // A rename still in slices is completed while its group ids are mapped; detachAllGroups below
    // takes the mapping away.
    finishRegroup();
    m_groupsBeforeList.clear();
    m_formerGroups.reset();
    // The process ends with the session: its contacts are dropped with it,
    // and the walk over each of them held the quit for over half a second at
    // 100,000. What the files keep comes from no protocol state.
    if (isEndingWithTheProcess()) {
        LOG_INFO << L"the quit ends the session: its contacts are left as they are";
        return;
    }
    for (Ptr<CContact> const& contact : _allContacts()) {
        contact->cleanProtocolInfo();
        contact->clearGroupIds();
    }
    Ptr<CAccount> const account = _account();
    // The group objects belong to the whole zyl account and stay; just this account's share is
    // removed from each of them.
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->forAllGroups(
            [account](Ptr<CZylContactGroup> const& a_group) { a_group->removeAllProtocolInfo(account); });
    // The id map and the attached contacts go last, after the contacts have given up their group
    // ids and the groups their protocol data.
    detachAllGroups();
    detachAllContacts();
}

// Succeeds just from the immediate mode, so blocks and delays don't nest. A caller that gets false
// did not change the mode and must not undo it.
bool CConnectionReader::blockSettingsNotify()
{
    if (m_settingsNotifyType != NotifyImmediate)
        return false;
    m_settingsNotifyType = NotifyBlock;
    return true;
}

bool CConnectionReader::delaySettingsNotify()
{
    if (m_settingsNotifyType != NotifyImmediate)
        return false;
    m_settingsNotifyType = NotifyDelay;
    return true;
}

// Changes made while blocked are lost to the watchers: nothing records them, and nothing is
// announced here.
void CConnectionReader::unblockSettingsNotify()
{
    ZYL_ASSERT(m_settingsNotifyType == NotifyBlock);
    m_settingsNotifyType = NotifyImmediate;
}

void CConnectionReader::undelaySettingsNotify()
{
    ZYL_ASSERT(m_settingsNotifyType == NotifyDelay || m_settingsNotifyType == NotifyWait);
    bool const changed = m_settingsNotifyType == NotifyWait;
    // The mode goes back before the announcement, so a setting changed by onSettingsChanged itself
    // is announced at once.
    m_settingsNotifyType = NotifyImmediate;
    if (changed)
        onSettingsChanged();
}

// In the delay mode the first change moves the mode to NotifyWait and later ones find it there.
// Three changes between delaySettingsNotify and undelaySettingsNotify thus end in one call of
// onSettingsChanged.
void CConnectionReader::emitSettingsChanged()
{
    switch (m_settingsNotifyType) {
    case NotifyImmediate:
        onSettingsChanged();
        break;
    case NotifyBlock:
    case NotifyWait:
        break;
    case NotifyDelay:
        m_settingsNotifyType = NotifyWait;
        break;
    default:
        ZYL_ASSERT_FAIL("no case assert");
    }
}

bool CConnectionReader::isLoggedInElsewhere() const
{
    return m_loggedInElsewhere;
}

} // namespace NKernel
