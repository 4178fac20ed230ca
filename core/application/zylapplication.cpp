/*
 * Runs the program from the first Qt object to the end of the event loop. The object is made and
 * then initialised with the application object and a tray icon not yet shown, and exec() arms the
 * timer that leads to the profile lock. Once the lock is taken, a signal sets off start(), which
 * builds images, core, plug-ins and GUI core in an order where each step uses the ones before, and
 * logs in last. Quitting hides the windows and closes the core; canDestroy() then drops the shared
 * objects and stops the loop, after which exec() has its last word with the protocol plug-ins.
 */
#include <zyl/application/zylapplication.h>

#include "application.h"
#include "standardiconstyle.h"
#include "startwarmup.h"
#include <weftline/application/process_end.h>
#include <weftline/application/time_seam.h>
#include <weftline/logger/init_log.h>
#include <weftline/logger/log.h>
#include <weftline/logger/qt_message_log.h>
#include <weftline/notification/inotification_center.h>
#include <weftline/sequence/event.h>
#include <zyl/application/builtinplugins.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/controls/zylmenu.h>
#include <zyl/gui/iguicore.h>
#include <zyl/guicore/guicore.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/kernel/zylcorefactory.h>
#include <zyl/netwm/netwm.h>
#include <zyl/paths/imagerepository.h>
#include <zyl/paths/pathresolver.h>
#include <zyl/paths/userfolderlock.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/iaccountsplugin.h>
#include <zyl/plugins/izylserverplugin.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>
#include <zyl/settings/isettingsplugin.h>

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QMetaType>
#include <QNetworkProxy>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>

#include <atomic>
#include <chrono>

namespace {

char const kOfflinePicture[] = "zyloffline.png";
char const kIconPicture[] = "zyl.png";
char const kApplicationName[] = "ZYL";
// Counted from exec() to the first try for the lock. Like the other periods here it passes through
// timeSeam::scaled() before use, so the real delay may differ.
constexpr std::chrono::milliseconds kStartDelay { 500 };
constexpr std::chrono::milliseconds kCounterPeriod { 5000 };
// A run that is quitting writes its files for some seconds after its windows
// have gone (at 100,000 contacts some 3 s, and its save is finished in one go
// after 5 s): a start meanwhile waits that long for it, looking again and
// again.
constexpr std::chrono::milliseconds kAnotherRunWait { 15000 };
// With the wait above, 15000 / 100 gives some 150 looks before the start is refused, at the
// unscaled values.
constexpr std::chrono::milliseconds kAnotherRunLook { 100 };
// Not zero, so that whoever started the process can tell a refused start from a normal quit;
// exec() returns it.
constexpr int kRefusedStartExitCode = 1;

// The protocol plug-ins of the manager's protocols, each once.
QList<IProtocolPlugin*> protocolPluginsOf(IPluginManager& a_manager)
{
    QList<IProtocolPlugin*> plugins;
    for (int index = 0; index < a_manager.protocolCount(); ++index) {
        // A protocol may be missing or have no plug-in, and several may share one. Three protocols
        // of which the first two come from the same plug-in give a list of two, in order of first
        // appearance.
        IProtocol* const protocol = a_manager.protocolByIndex(index);
        IProtocolPlugin* const plugin = protocol ? protocol->plugin() : nullptr;
        if (plugin && !plugins.contains(plugin))
            plugins << plugin;
    }
    return plugins;
}

// Only the first quit request of the process goes ahead; never reset.
std::atomic_flag g_quitStarted = ATOMIC_FLAG_INIT;

} // namespace

Ptr<IZylApplication> gCreateZylApplication(int& a_argc, char** a_argv, GuiPluginFactories a_guiPlugins)
{
    qDebug() << "gCreateZylApplication";
    Ptr<CZylApplication> application = _new_ptr(new CZylApplication(a_argc, a_argv, std::move(a_guiPlugins)));
    // A separate step, since init() hands out a Ptr to the object itself and so needs it to be
    // held by one already.
    application->init();
    return application;
}

// Runs before any QApplication exists: the counter timer is only made here, and init() starts it
// once the application object is there.
CZylApplication::CZylApplication(int& a_argc, char** a_argv, GuiPluginFactories a_guiPlugins)
    : m_argc(a_argc)
    , m_argv(a_argv)
    , m_guiPlugins(std::move(a_guiPlugins))
    , m_startTime(QDateTime::currentDateTime())
    , m_counterTimer(new QTimer(this))
{
    qDebug() << "CZylApplication constructor";
    qRegisterMetaType<QVariant>("QVariant");
    qDebug() << "MetaTypes registred";
}

// A tray icon does not own its context menu, so the menu is deleted here by hand. After quit() the
// icon's pointer is null and its delete does nothing.
CZylApplication::~CZylApplication()
{
    delete m_icon;
    delete m_trayMenu;
}

void CZylApplication::init()
{
    qDebug() << "CZylApplication::init()";
    // Comes before the style, the tray icon and the menu, as Qt needs a QApplication for all of
    // them.
    m_application = new CApplication(m_argc, m_argv, _this_ptr<IZylApplication>(this));
    qDebug() << "CZylApplication::init() Single Application initialized";
    m_application->installEventFilter(this);
    qDebug() << "CZylApplication::init()  Event Filter installed";

    initLog();
    installQtMessageLog();
    LOG_INFO << L"application started";
    // Before any worker thread can complete a deferred result.
    sequence::CEvent::registerType();

    // The factory gives null for a style that is not installed, and oxygen then stays. setStyle()
    // takes ownership of the new style, so nothing here deletes it.
    if (QApplication::style()->objectName() == QLatin1String("oxygen")) {
        if (QStyle* cleanlooks = QStyleFactory::create(QStringLiteral("cleanlooks")))
            QApplication::setStyle(cleanlooks);
    } else if (QApplication::style()->objectName() == QLatin1String("fusion")) {
        QApplication::setStyle(new CStandardIconStyle);
    }
    netwm::init();

    // Has no picture yet and is not shown here; start() does both, so a run still waiting for the
    // lock puts no icon in the tray.
    m_icon = new QSystemTrayIcon(this);
    createTrayMenu();
    m_icon->setContextMenu(m_trayMenu);

    // The connect call is the assertion's argument, here and below: the macro has to evaluate it
    // in every build, or the connection would not be made.
    ZYL_ASSERT(connect(m_counterTimer, SIGNAL(timeout()), this, SLOT(onCounterTimer())));
    m_counterTimer->start(timeSeam::scaled(kCounterPeriod));
}

int CZylApplication::exec()
{
    // The program lives on in the tray, so closing or hiding the last window must not end the
    // event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    // Made before the timer below is armed. The emit in checkAnother() calls start() directly,
    // within the same turn of the event loop.
    ZYL_ASSERT(connect(this, SIGNAL(anotherExit()), this, SLOT(start())));
    // The worker uses the start delay and any wait for the lock. start() resets it after the
    // external plug-ins are loaded, which blocks until the worker has finished.
    m_warmUp = std::make_unique<CStartWarmUp>(CPathResolver().libPathOf(QString::fromLatin1(kApplicationName)));
    QTimer::singleShot(int(timeSeam::scaled(kStartDelay).count()), this, SLOT(checkAnother()));
    int const code = QApplication::exec();
    // Filled by canDestroy(), so the list is empty when the start was refused. The pointers are
    // plain ones and are used after this object has let go of the core: the plug-ins must still
    // exist at this point.
    for (IProtocolPlugin* const plugin : qAsConst(m_protocolPlugins))
        plugin->leaveToProcessEnd(processEnd::keepUnfreed);
    return code;
}

// Nothing reads or makes a profile before the lock is this run's: another
// run still quitting would have its list read before its last save, or a
// new account's profile made a second time.
void CZylApplication::checkAnother()
{
    // Made at the first look and kept for the later ones. It stays a member after the lock is
    // taken, so the lock is not given up while the program runs.
    if (!m_userFolderLock)
        m_userFolderLock = std::make_unique<paths::CUserFolderLock>(QDir::homePath() + QLatin1String("/.ZYL"));
    switch (m_userFolderLock->tryTake()) {
    case paths::CUserFolderLock::Take::Taken:
        LOG_INFO << L"the user's profiles are this run's";
        emit anotherExit();
        return;
    case paths::CUserFolderLock::Take::Failed:
        // Without the lock a second run could read or make the profiles
        // beside this one: nothing starts.
        LOG_ERROR << L"cannot lock " << m_userFolderLock->path().toStdWString() << L": "
                  << m_userFolderLock->errorText().toStdWString() << L"; this run ends";
        refuseToStart(tr("Не удалось открыть файл %1 (%2), который не даёт двум копиям программы работать с "
                         "вашими профилями одновременно. Проверьте, что это обычный файл и у вас есть права на "
                         "запись в него, и запустите программу снова.")
                          .arg(m_userFolderLock->path(), m_userFolderLock->errorText()));
        return;
    case paths::CUserFolderLock::Take::HeldElsewhere:
        break;
    }
    // The limit counts from the first look that found the lock held, not from the program's start.
    // The timer stays valid afterwards, so later looks do not start it again.
    if (!m_anotherRunWait.isValid()) {
        LOG_INFO << L"another run holds the user's profiles; waiting for it to end";
        m_anotherRunWait.start();
    }
    // True only once more than the limit has passed. Unscaled, looks at 100, 200 and so on up to
    // 15000 ms go on waiting, and the first one after that refuses.
    if (m_anotherRunWait.hasExpired(timeSeam::scaled(kAnotherRunWait).count())) {
        refuseBesideAnotherRun();
        return;
    }
    QTimer::singleShot(int(timeSeam::scaled(kAnotherRunLook).count()), this, SLOT(checkAnother()));
}

void CZylApplication::refuseBesideAnotherRun()
{
    LOG_WARN << L"another run still holds the user's profiles; this one ends";
    refuseToStart(
        tr("Программа уже запущена и работает с вашими профилями. Закройте её или дождитесь, пока она завершится, "
           "и запустите программу снова."));
}

void CZylApplication::refuseToStart(QString const& a_message)
{
    // The box runs an event loop of its own and returns when the user closes it; only then is the
    // main loop told to end with the refusal's code.
    QMessageBox::warning(nullptr, tr("ZYL"), a_message);
    QCoreApplication::exit(kRefusedStartExitCode);
}

void CZylApplication::start()
{
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));
    createImageRepository();
    // Has to precede the picture paths below: imagePathResolver() answers null while there is no
    // core.
    createZylCore();

    Ptr<IImagePathResolver const> const paths = imagePathResolver();
    zylOfflinePath = paths->guiPixmapPath(QString::fromLatin1(kOfflinePicture));
    zylIconPath = paths->guiPixmapPath(QString::fromLatin1(kIconPicture));

    QApplication::setWindowIcon(m_images->pixmap(zylIconPath));
    // The cache answers a placeholder for a missing file: check the file.
    ZYL_ASSERT(QFileInfo(zylOfflinePath).isFile());
    m_icon->setIcon(m_images->pixmap(zylOfflinePath));
    m_icon->setToolTip(tr("ZYL"));
    m_icon->show();

    loadPlugins();
    createUiCore();
    // Prepares what is loaded so far, the GUI core's static plug-ins included, before the external
    // ones come in. The second call below is for those.
    m_core->pluginManager()->preparePlugins();
    loadExternalPlugins();
    // The plug-in manager holds the libraries it loaded now.
    m_warmUp.reset();
    m_core->pluginManager()->preparePlugins();

    auto* contactList = new QAction(tr("Список контактов"), this);
    m_statusAction = new QAction(tr("Статус"), this);
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    auto* settingsEntry = new QAction(tr("Настройки"), this);
    ZYL_ASSERT(connect(contactList, SIGNAL(triggered()), m_guiCore->getQObject(), SLOT(openContactList())));
    ZYL_ASSERT(connect(settingsEntry, SIGNAL(triggered()), this, SLOT(onSettingsClicked())));
    // The entries are passed in the order of this list, so moving one here moves it for
    // addIconAction() too.
    for (QAction* entry : { contactList, m_statusAction, separator, settingsEntry })
        addIconAction(entry);

    ZYL_ASSERT(connect(m_icon, SIGNAL(activated(QSystemTrayIcon::ActivationReason)), this,
        SLOT(onTrayMenuActivated(QSystemTrayIcon::ActivationReason))));

    Ptr<IPluginManager> const plugins = m_core->pluginManager();
    Ptr<ISettingsPlugin> const settingsPlugin = settings();
    // Set before the accounts plug-in starts and before the login, so that sockets without a proxy
    // of their own use the user's from the first connection on.
    QNetworkProxy::setApplicationProxy(settingsPlugin->proxyInfo());
    plugins->requiredPlugin(NPluginNames::accounts)->start();
    QObject* const zylServer = plugins->plugin<IZylServerPlugin>(NPluginNames::zylServer)->getQObject();
    ZYL_ASSERT(connect(zylServer, SIGNAL(connectionReady(ZylAccountPtr)), this, SLOT(onZylServerReady())));
    ZYL_ASSERT(connect(zylServer, SIGNAL(ready()), this, SLOT(onZylServerReady())));
    ZYL_ASSERT(connect(settingsPlugin->getQObject(), SIGNAL(updateSharedSetting(QString, QString)), this,
        SLOT(onSettingsChanged(QString, QString))));
    LOG_INFO << L"application running";
    // Last: an automatic login may be refused at once by a throw, and the
    // program runs on with the start-up screen.
    m_guiCore->login();
}

void CZylApplication::createZylCore()
{
    m_core = gCreateZylCore(_this_ptr<IZylApplication>(this), gBuiltinPluginFactories());
    // Signals and slots named as text are matched at run time: the argument type must be spelled
    // as in the declarations, or connect() fails and the assertion reports it.
    ZYL_ASSERT(connect(m_core->accountManager()->getQObject(), SIGNAL(zylAccountActivated(ZylAccountPtr)), this,
        SLOT(onZylAccountActivated(ZylAccountPtr))));
}

void CZylApplication::createUiCore()
{
    Ptr<CGuiCore> const guiCore = _new_ptr(new CGuiCore(_this_ptr<IZylApplication>(this), m_guiPlugins));
    // Set before the static plug-ins are loaded, so that guiCore() already answers for code
    // reached from there. The local pointer keeps the concrete type for the calls below.
    m_guiCore = guiCore;
    // canDestroy() takes the handler out again and must name the same phase.
    sharedNotificationCenter()->registerHandler(guiCore, EventLoopPhase);
    ZYL_ASSERT(connect(guiCore.get(), SIGNAL(newUinRegistered()), this, SLOT(onNewUinRegistered())));
    guiCore->loadStaticPlugins();
}

void CZylApplication::loadPlugins()
{
    m_core->pluginManager()->loadPlugins();
}

void CZylApplication::loadExternalPlugins()
{
    m_core->pluginManager()->loadExternalPlugins();
}

void CZylApplication::onZylServerReady() { }

void CZylApplication::createImageRepository()
{
    m_images = _new_ptr(new CImageRepository(_this_ptr<ISmartObject>(this)));
}

void CZylApplication::quit()
{
    LOG_INFO << L"begin quit";
    // test_and_set() returns the former value: false for the first request, which goes on, and
    // true for each later one, which returns. The flag belongs to the process, not to this object.
    if (g_quitStarted.test_and_set()) {
        LOG_TRACE << L"Процесс выхода уже начат. Игнорируем";
        return;
    }
    quitting::mark(*this);
    // The windows go at once: the plug-ins' closing, and the save at its
    // end, take seconds with a large list, and the user has asked to leave.
    for (QWidget* const window : QApplication::topLevelWidgets())
        window->hide();
    // Without a core, as when the quit comes before start() has made one, there is nothing to
    // close and the last step follows at once.
    if (m_core)
        m_core->close(false);
    else
        canDestroy();
    delete m_icon;
    // Cleared because the destructor deletes the icon as well.
    m_icon = nullptr;
}

void CZylApplication::canDestroy()
{
    LOG_INFO << L"Заверешена работа всех компонентов приложения";
    // The centre would keep the GUI core, and its windows, to the end.
    if (Ptr<INotificationHandler> const handler = dyn_cast<INotificationHandler>(m_guiCore))
        sharedNotificationCenter()->unregisterHandler(handler, EventLoopPhase);
    m_guiCore = nullptr;
    m_images = nullptr;
    // Has to happen before the core is released, as the plug-in manager is reached through it.
    // Without a core the list stays empty.
    if (Ptr<IPluginManager> const manager = m_core ? m_core->pluginManager() : Ptr<IPluginManager>())
        m_protocolPlugins = protocolPluginsOf(*manager);
    m_core = nullptr;
    LOG_INFO << L"Завершим очередь приложений и выйдем";
    // Only asks the loop to end; exec() goes on from there and reads the list saved above.
    QCoreApplication::quit();
}

Ptr<IZylCore> CZylApplication::zylCore() const
{
    return m_core;
}

// Null until createUiCore() has run and again after canDestroy().
Ptr<IGuiCore> CZylApplication::guiCore() const
{
    return m_guiCore;
}

Ptr<IImageRepository> CZylApplication::imageRepository()
{
    return m_images;
}

QDateTime CZylApplication::startTime() const
{
    return m_startTime;
}

// Whole seconds by the system clock since the constructor ran, so setting the clock shifts the
// figure. Made at 10:00:00 and asked at 10:01:30, it answers 90.
int CZylApplication::workTime() const
{
    return int(m_startTime.secsTo(QDateTime::currentDateTime()));
}

QApplication* CZylApplication::application()
{
    return m_application;
}

// Null before createZylCore() and after canDestroy(), so a caller that may run outside that span
// has to check.
Ptr<ISettingsPlugin> CZylApplication::settings()
{
    Ptr<IPluginManager> const plugins = m_core ? m_core->pluginManager() : Ptr<IPluginManager>();
    return plugins ? plugins->settings() : Ptr<ISettingsPlugin>();
}

Ptr<IImagePathResolver const> CZylApplication::imagePathResolver() const
{
    return m_core ? m_core->imagePathResolver() : Ptr<IImagePathResolver const>();
}

// Installed on the application object, so it is asked about the events of every object in the GUI
// thread; false lets each go on to its receiver.
bool CZylApplication::eventFilter(QObject*, QEvent*)
{
    return false;
}
