#include "accountcontroller.h"

#include "localload.h"
#include "serverload.h"
#include "synclog.h"
#include "zylservercontroller.h"

#include <weftline/application/time_seam.h>
#include <weftline/logger/log.h>
#include <weftline/sequence/chain.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugins/iaccountsplugin.h>
#include <zyl/plugins/izylserverplugin.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QTimerEvent>

#include <iterator>

namespace NAccountsPlugins {

namespace {

QString const kControllerContactListSetting = QStringLiteral("contact-list");

} // namespace

CZylAccountController::CZylAccountController(Ptr<IAccountsPlugin> const& a_plugin, Ptr<IZylAccount> const& a_zylAccount,
    std::shared_ptr<NSettings::CSecretCipher> const& a_cipher)
    : CopyLogger(dynamic_cast<IObjectWithLogger const*>(a_plugin.get()))
    , m_zylAccount(a_zylAccount)
    , m_localSerializer(a_zylAccount, NSerialize::LocalSerialize, a_cipher)
    , m_serverSerializer(a_zylAccount, NSerialize::ServerSerialize, a_cipher)
{
    tags()->set_tag(L"object", L"controller");
    tags()->set_tag(L"id", a_zylAccount->id().toStdWString());
    QObject* const source = a_zylAccount->getQObject();
    ZYL_ASSERT(connect(source, SIGNAL(updateChildren()), this, SLOT(zylAccountChilderChanged()), Qt::DirectConnection));
    ZYL_ASSERT(connect(source, SIGNAL(accountConnected(AccountPtr)), this, SLOT(onAccountConnectect(AccountPtr)),
        Qt::DirectConnection));
    ZYL_ASSERT(connect(source, SIGNAL(contactListChangedByUser(bool)), this, SLOT(onContactListChangedByUser(bool)),
        Qt::DirectConnection));
}

CZylAccountController::~CZylAccountController() = default;

void CZylAccountController::init(bool a_skipLocal)
{
    beginInit();
    if (!a_skipLocal) {
        loadWhole();
        return;
    }
    m_localSerializer.skipLoad();
    for (ObjectType const kind : kControllerPropertyKinds)
        m_localSerializer.skipLoadProperties(kind);
    endInit();
}

void CZylAccountController::beginInit()
{
    LOG_INFO << L"Инициализация";
    m_localSerializer.init(this);
    m_serverSerializer.init(this);
    m_localSerializer.shareListsWith(&m_serverSerializer);
    m_serverSerializer.shareListsWith(&m_localSerializer);
    m_serverController = std::make_shared<CZylServerController>(shared_from_this());
}

void CZylAccountController::endInit()
{
    // What was read is the list of the recorded version, or marked not to be.
    m_storedChanges = m_listChanges;
    watchPasswordSwitch();
    startKeptPack();
    startSync();
}

void CZylAccountController::startKeptPack()
{
    if (!m_keptPackTimerId && !m_stopped)
        m_keptPackTimerId = startTimer(0);
}

void CZylAccountController::packKeptTurn()
{
    killTimer(m_keptPackTimerId);
    m_keptPackTimerId = 0;
    size_t const items = CZylAccountSerailizator::kKeptPackSlice;
    if (!m_localSerializer.packKeptStep(items) || !m_serverSerializer.packKeptStep(items))
        startKeptPack();
}

// The file holds the accounts' passwords as the switch says from the
// profile's opening on: a new profile's first account has signed on already.
void CZylAccountController::watchPasswordSwitch()
{
    Ptr<IPluginManager> const manager = pluginManager();
    Ptr<ISettingsPlugin> const settings = manager ? manager->settings() : Ptr<ISettingsPlugin>();
    if (settings) {
        ZYL_ASSERT(connect(settings->getQObject(), SIGNAL(updateSharedSetting(QString, QString)), this,
            SLOT(onSharedSettingChanged(QString, QString)), Qt::DirectConnection));
    }
    m_localSerializer.savePasswords();
}

// The GUI core shows the sync state until the server controller's start
// ends; without a GUI core the start runs alone.
void CZylAccountController::startSync()
{
    Ptr<IZylApplication> const application = core() ? core()->application() : Ptr<IZylApplication>();
    Ptr<IGuiCore> const guiCore = application ? application->guiCore() : Ptr<IGuiCore>();
    std::shared_ptr<CZylServerController> const server = m_serverController;
    if (!guiCore) {
        sequence::new_started().dtry_([server] { return server->start(); });
        return;
    }
    QString const text
        = QCoreApplication::translate("NAccountsPlugins::CZylAccountController", "Идет синхронизация с сервером ZYL");
    sequence::new_started()
        .try_([guiCore, text] { guiCore->contactListStartSync(text); })
        .dtry_([server] { return server->start(); })
        .finalize_([guiCore] { guiCore->contactListStopSync(); });
}

void CZylAccountController::stop(bool a_save)
{
    LOG_INFO << L"Остановка контроллера, сохранение: " << a_save;
    // A controller stopped before has saved its last: its trees may be gone;
    // one stopped amid a read holds no whole list to save.
    bool const saving = a_save && !m_stopped && isListWhole();
    dropLoad();
    m_stopped = true;
    stopServerController();
    endSaveSteps();
    if (saving)
        saveLocal();
    endStop();
}

// At a large list the whole save holds the GUI thread for seconds: the
// quit's runs as the timed one does, started at once.
sequence::deferred_result<void> CZylAccountController::stopSaving()
{
    if (m_stopped)
        return sequence::makeResult();
    if (m_stopping)
        return *m_stopping;
    bool const whole = isListWhole();
    stopServerController();
    if (!whole) {
        dropLoad();
        endStop();
        return sequence::makeResult();
    }
    // The work left to the next turns is a change still to count.
    finishSlicedWorkBeforeSave();
    if (areFilesInStep()) {
        LOG_INFO << L"Остановка контроллера: файлы уже хранят каждое изменение";
        m_localSerializer.checkSkippedSave();
        endStop();
        return sequence::makeResult();
    }
    LOG_INFO << L"Остановка контроллера, сохранение по шагам";
    if (isQuitting())
        m_localSerializer.leaveWalksToProcessEnd();
    m_stopping = sequence::deferred_result_controller<void>();
    m_stopLimitTimerId = startTimer(timeSeam::scaled(kStopSaveLimit));
    planSave();
    return *m_stopping;
}

void CZylAccountController::stopServerController()
{
    if (m_serverStopped)
        return;
    m_serverStopped = true;
    dropServerCopy();
    if (!m_serverController)
        return;
    sequence::deferred_result<void> const stopped = m_serverController->stop();
    if (!isQuitting())
        return;
    // Once the sync has ended, an upload under way included, nothing reads
    // the service's copy again: the quit's save of the local files finds
    // its room.
    std::weak_ptr<CZylAccountController> const weak = shared_from_this();
    auto const leaveCopy = [weak] {
        if (auto const controller = weak.lock())
            controller->m_serverSerializer.leaveTreesToProcessEnd();
    };
    stopped.add_callback(leaveCopy);
    stopped.add_exception_callback([leaveCopy](sequence::exception const&) { leaveCopy(); });
}

void CZylAccountController::endSaveSteps()
{
    if (m_saveTimerId) {
        killTimer(m_saveTimerId);
        m_saveTimerId = 0;
    }
    dropSaveSteps();
}

void CZylAccountController::endStop()
{
    m_stopped = true;
    endSaveSteps();
    if (m_keptPackTimerId) {
        killTimer(m_keptPackTimerId);
        m_keptPackTimerId = 0;
    }
    if (m_stopLimitTimerId) {
        killTimer(m_stopLimitTimerId);
        m_stopLimitTimerId = 0;
    }
    // The files are complete when the controller stops.
    if (!m_fileWriter.flush()) {
        LOG_ERROR << L"the profile's files were not written in time";
    }
    if (isQuitting())
        m_localSerializer.leaveTreesToProcessEnd();
    if (!m_stopping)
        return;
    sequence::deferred_result_controller<void> const stopping = *m_stopping;
    m_stopping.reset();
    stopping.toResult();
}

void CZylAccountController::saveLocal()
{
    finishSlicedWorkBeforeSave();
    saveLocalContactList();
    for (ObjectType const kind : kControllerPropertyKinds)
        saveLocalProperties(kind, true);
    m_savedAllChanges = true;
    m_localSerializer.forgetListChanges();
}

bool CZylAccountController::isQuitting() const
{
    Ptr<IZylCore> const zylCore = core();
    Ptr<IZylApplication> const application = zylCore ? zylCore->application() : Ptr<IZylApplication>();
    return application && quitting::hasBegun(*application);
}

bool CZylAccountController::areFilesInStep() const
{
    return m_savedAllChanges && !m_contactListWritePending && m_propertyWritesPending.isEmpty();
}

// At a large list each file, and each section of the list, fills a good share
// of a turn of the GUI thread, so a timed save does one a turn, and a section
// walking a long list a slice of it a turn; the list last in a timed save:
// its file written means the whole save is (the quit waits for every
// file). A change meanwhile starts it again from
// the first, so that every file gets it; the sections that changed before are
// written then.
void CZylAccountController::saveLocalStep()
{
    size_t const kinds = std::size(kControllerPropertyKinds);
    size_t const steps = kinds + CZylAccountSerailizator::kSaveSections;
    // The quit's save walks the list first: the writer's thread writes its
    // file, the largest, while the property files are walked here.
    size_t const step = m_stopping ? (m_saveStep + kinds) % steps : m_saveStep;
    bool stepDone = true;
    if (step < kinds) {
        stepDone = saveLocalProperties(kControllerPropertyKinds[step], false);
    } else if (step + 1 < steps) {
        int const section = int(step - kinds);
        LOG_DEBUG << L"Сохранить часть контакт листа локально: " << section;
        CZylAccountSerailizator::SectionStep const step = m_localSerializer.saveSectionStep(section);
        noteHeldChange();
        m_listSectionChanged = step.changed || m_listSectionChanged;
        stepDone = step.done;
    } else {
        stepDone = stepLocalContactList();
    }
    if (stepDone)
        m_saveStep = (m_saveStep + 1) % steps;
    if (m_saveStep != 0) {
        m_saveTimerId = startTimer(0);
        return;
    }
    // A change meanwhile would have started the steps again.
    m_savedAllChanges = true;
    m_localSerializer.forgetListChanges();
    // A change while the files are written starts the steps again, which
    // wait for the writes once more.
    if (m_stopping) {
        m_fileWriter.afterWrites([this] {
            if (m_stopping && !m_saveTimerId)
                endStop();
        });
    }
}

void CZylAccountController::finishSlicedWorkBeforeSave()
{
    QScopedValueRollback<bool> const finishing(m_finishingSlicedWork, true);
    m_zylAccount->finishSlicedWork();
}

void CZylAccountController::noteHeldChange()
{
    if (m_localSerializer.takeHeldChange())
        m_heldChanges = m_listChanges;
}

void CZylAccountController::dropSaveSteps()
{
    m_saveStep = 0;
    m_localSerializer.dropSectionStep();
    m_snapshot.reset();
}

Ptr<IZylCore> CZylAccountController::core() const
{
    return m_zylAccount->core();
}

Ptr<IPluginManager> CZylAccountController::pluginManager() const
{
    Ptr<IZylCore> const zylCore = core();
    return zylCore ? zylCore->pluginManager() : Ptr<IPluginManager>();
}

Ptr<IZylServerPlugin> CZylAccountController::zylServer() const
{
    Ptr<IPluginManager> const manager = pluginManager();
    return manager ? manager->zylServer() : Ptr<IZylServerPlugin>();
}

QString CZylAccountController::contactListSettingKey() const
{
    return kControllerContactListSetting;
}

bool CZylAccountController::isNewAccount(Ptr<IAccount> const& a_account) const
{
    return m_newAccounts.contains(a_account);
}

void CZylAccountController::setAccountAsNew(Ptr<IAccount> const& a_account)
{
    m_newAccounts.insert(a_account);
}

void CZylAccountController::setAccountAsSaved(Ptr<IAccount> const& a_account)
{
    m_newAccounts.remove(a_account);
}

bool CZylAccountController::isLoadableAccount(AccountBuddy const& a_buddy) const
{
    Ptr<IZylAccount const> const zylAccount = m_zylAccount;
    return zylAccount->account(a_buddy) || m_loadableAccounts.contains(a_buddy);
}

QSet<Ptr<IAccount>> CZylAccountController::loginAccounts() const
{
    QSet<Ptr<IAccount>> accounts;
    for (Ptr<IIterator<IAccount>> it = m_zylAccount->accountsIterator(); it && it->isValid(); it->next())
        accounts.insert(it->value());
    return accounts;
}

Ptr<IAccount> CZylAccountController::mainAccount()
{
    if (Ptr<IAccount> const remembered = *m_mainAccount)
        return remembered;
    Ptr<IIterator<IAccount>> const it = m_zylAccount->accountsIterator();
    Ptr<IAccount> const first = it && it->isValid() ? it->value() : Ptr<IAccount>();
    m_mainAccount = first;
    return first;
}

void CZylAccountController::setMainAccount(Ptr<IAccount> const& a_account)
{
    m_mainAccount = a_account;
}

CZylAccountSerailizator::SectionStep CZylAccountController::applayRosterChange(int a_section)
{
    return m_serverSerializer.saveSectionStep(a_section);
}

void CZylAccountController::dropRosterSectionStep()
{
    m_serverSerializer.dropSectionStep();
}

void CZylAccountController::resetServerRoster()
{
    dropServerCopy();
    m_serverSerializer.reset();
}

void CZylAccountController::contactListModify(bool a_byUser, IZylAccount::ListChange const& a_change)
{
    LOG_TRACE << L"Сигнал об измнении в контакт листе";
    m_localSerializer.noteListChange(a_change);
    if (m_stopped && !m_finishingSlicedWork)
        return;
    ++m_listChanges;
    m_savedAllChanges = false;
    if (a_byUser) {
        LOG_DEBUG << L"Изменение в контакт листе не совместимы с его обновлением с сервера";
        m_notSynced = true;
    }
    if (!m_finishingSlicedWork)
        planSave();
}

void CZylAccountController::planSave()
{
    if (m_stopped)
        return;
    // A save amid a read would write a part of the list.
    if (!isListWhole()) {
        m_saveAfterLoad = true;
        return;
    }
    if (m_saveTimerId)
        killTimer(m_saveTimerId);
    dropSaveSteps();
    // A stopping controller saves at once, and its server controller is
    // stopped.
    if (m_stopping) {
        m_saveTimerId = startTimer(0);
        return;
    }
    m_saveTimerId = startTimer(timeSeam::scaled(kLocalSaveDelay));
    if (m_serverController)
        m_serverController->roasterChange();
}

void CZylAccountController::setServerStateChanged()
{
    planSave();
    m_serverStateChanged = true;
    m_savedAllChanges = false;
}

void CZylAccountController::setListStoredAt(quint64 a_changes)
{
    if (a_changes < m_storedChanges)
        return;
    m_storedChanges = a_changes;
    // A user's edit made after the copy was taken is still to be sent.
    if (m_storedChanges == m_listChanges)
        m_notSynced = false;
}

bool CZylAccountController::hasChangesToUpload() const
{
    // Without a recorded version the list was never the service's: a
    // service copy is the one to take, as it always was.
    return m_notSynced || (m_lastServerVersion > 0 && m_heldChanges > m_storedChanges);
}

void CZylAccountController::setLastServerVerstion(int a_version)
{
    if (a_version == m_lastServerVersion)
        return;
    m_lastServerVersion = a_version;
    setServerStateChanged();
}

void CZylAccountController::timerEvent(QTimerEvent* a_event)
{
    if (m_loadTimerId && a_event->timerId() == m_loadTimerId) {
        loadTurn();
        return;
    }
    if (m_keptPackTimerId && a_event->timerId() == m_keptPackTimerId) {
        packKeptTurn();
        return;
    }
    if (m_serverLoadTimerId && a_event->timerId() == m_serverLoadTimerId) {
        serverLoadTurn();
        return;
    }
    if (m_stopLimitTimerId && a_event->timerId() == m_stopLimitTimerId) {
        LOG_WARN << L"the save at the stop outlasted its limit: the rest is saved at once";
        if (m_saveTimerId)
            stop(true);
        else
            endStop();
        return;
    }
    if (a_event->timerId() != m_saveTimerId || !m_saveTimerId)
        return;
    killTimer(m_saveTimerId);
    m_saveTimerId = 0;
    if (m_saveStep == 0) {
        finishSlicedWorkBeforeSave();
        // A timed save walks the whole list, so a change whose mark was
        // missed still reaches the file within a save's delay; only the
        // quit's save, which the process's end waits for, walks the marks.
        if (!m_stopping)
            m_localSerializer.noteListChange(IZylAccount::ListChange());
    }
    saveLocalStep();
}

void CZylAccountController::onAccountConnectect(AccountPtr a_account)
{
    if (!m_stopped)
        m_localSerializer.savePassword(a_account);
    if (m_serverController)
        m_serverController->identityChange();
}

void CZylAccountController::onSharedSettingChanged(QString const& a_key, QString const& a_group)
{
    bool const anything = a_key.isEmpty() && a_group.isEmpty();
    bool const passwordSwitch
        = a_key == NSettings::NStartUp::doSavePassword && a_group == NSettings::NStartUp::groupName;
    if ((anything || passwordSwitch) && !m_stopped)
        m_localSerializer.savePasswords();
}

void CZylAccountController::onContactListChangedByUser(bool a_byUser)
{
    // Told beside the changes of a user's edit of the groups, which tell
    // their own.
    contactListModify(a_byUser, { IZylAccount::ListChange::NoItem });
}

} // namespace NAccountsPlugins
