/*
 * Runs a whole kernel in-process for login tests and gives a test fixture the means to drive it
 * through its fake connections. The fixture starts a world on first use, and each world takes over
 * process-wide state: the application name, the built-in world and the notification handler. A
 * login is begun on the accounts plug-in, answered through the newest fake connection and then
 * awaited by polling the event loop. Ending a world first stops its controllers, then releases its
 * objects. The plain-text builders produce profile XML for a test to write to disk before a login
 * reads it.
 */
#include "login_world.h"
#include "accountcontroller.h"

#include "core/kernel/fakes/builtin_factories.h"
#include "secretplugin.h"
#include "settingsplugin.h"
#include "support/event_wait.h"
#include "support/fakes/memory_keystore.h"
#include "support/recording_sink.h"
#include "support/test_application.h"
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>

namespace {

// Starts from the common factories and replaces three of them by name. Each lambda holds its own
// shared_ptr to the cipher, so the cipher lives as long as the factories do, and all three
// plug-ins encrypt and decrypt with the same object.
BuiltinPluginFactories loginFactories(std::shared_ptr<NSettings::CSecretCipher> const& a_cipher)
{
    BuiltinPluginFactories factories = builtinFactories();
    factories[NPluginNames::settings] = [a_cipher](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> {
        NSettings::CSettingsPlugin::Environment environment;
        // The path is worked out when the factory is called, not when it is registered, because it
        // needs the storage path of the core being started.
        environment.sharedFilePath = a_core->zylStoragePath() + NSettings::localSettingFileName;
        environment.translationFolders = [] { return QStringList(); };
        environment.cipher = a_cipher;
        return _new_ptr<ISettingsPlugin>(
            new NSettings::CSettingsPlugin(a_core->pluginManager(), std::move(environment)));
    };
    factories[NPluginNames::secret] = [a_cipher](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> {
        NSecretPlugin::CPlugin::Environment environment;
        environment.cipher = a_cipher;
        return _new_ptr<ISecretPlugin>(new NSecretPlugin::CPlugin(a_core->pluginManager(), std::move(environment)));
    };
    factories[NPluginNames::accounts] = [a_cipher](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> {
        NAccountsPlugins::CAccountsPlugin::Environment environment;
        environment.cipher = a_cipher;
        return _new_ptr<IAccountsPlugin>(
            new NAccountsPlugins::CAccountsPlugin(a_core->pluginManager(), std::move(environment)));
    };
    return factories;
}

} // namespace

std::shared_ptr<NSettings::CSecretCipher> makeLoginCipher()
{
    auto keyStore = std::make_unique<CMemoryKeyStore>();
    // The fill byte is fixed, so ciphers from separate calls hold equal keys and the key length is
    // the one the cipher's constant names.
    keyStore->key = QByteArray(NSettings::kSecretKeySize, '\x3c');
    std::vector<std::unique_ptr<NSettings::ISecretKeyStore>> stores;
    stores.push_back(std::move(keyStore));
    return std::make_shared<NSettings::CSecretCipher>(std::move(stores));
}

LoginWorld::LoginWorld(std::shared_ptr<NSettings::CSecretCipher> const& a_cipher, BuiltinPluginFactories const& a_extra)
    : application(_new_ptr(new CWorldApplication))
{
    QCoreApplication::setApplicationName(QStringLiteral("ZYL"));
    // Replaces the global state left by an earlier world; this has to happen before the plug-ins
    // of this one are loaded.
    builtinWorld() = BuiltinWorld();
    gui = _new_ptr(new CRecordingGuiCore(application));
    application->gui = gui;
    CTestApplication::instance()->setNotificationHandler(application);
    BuiltinPluginFactories factories = loginFactories(a_cipher);
    // The extras are assigned last, so they win over the common factories and over the three built
    // on the cipher.
    for (auto it = a_extra.cbegin(); it != a_extra.cend(); ++it)
        factories[it.key()] = it.value();
    core = _new_ptr(new CTestZylCore(application, factories));
    application->core = core;
    core->init();
    plugins().loadPlugins();
    // Preparation runs once after the built-in plug-ins and again after the external ones; without
    // extras neither call is made.
    if (!a_extra.isEmpty())
        plugins().preparePlugins();
    plugins().loadExternalPlugins();
    if (!a_extra.isEmpty())
        plugins().preparePlugins();
    // Taken only now, since the accounts plug-in does not exist until loading has run.
    accounts = check_cast<NAccountsPlugins::CAccountsPlugin>(core->pluginManager()->accounts());
}

LoginWorld::~LoginWorld()
{
    endUnclosed();
    // The handler is the application itself, so it is unset before the references to the
    // application go.
    CTestApplication::instance()->setNotificationHandler(nullptr);
    accounts = nullptr;
    application->gui = nullptr;
    gui = nullptr;
    application->core = nullptr;
    core = nullptr;
    // Objects handed to deleteLater() are destroyed here instead of waiting for the event loop of
    // a later test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A world ended without the plug-ins' close is a killed program: it writes
// nothing more. Its kernel outlives it (each account holds the core, which
// holds them through the account manager), and with it the accounts
// plug-in's controllers: their save timers would go on through a later
// test and write into its HOME. A read stopped midway tells its login
// from the next turn, which runs here while this world is whole.
void LoginWorld::endUnclosed()
{
    if (!accounts || m_ended)
        return;
    // Set before the event turn below, so a call made from within that turn returns at once.
    m_ended = true;
    for (NAccountsPlugins::CAccountsPlugin::ControllerPtr const& controller : accounts->allZylAccountControllers())
        controller->stop(false);
    bool told = false;
    QTimer::singleShot(0, [&told] { told = true; });
    eventWait::until([&told] { return told; });
}

NKernel::CPluginManager& LoginWorld::plugins() const
{
    return *check_cast<NKernel::CPluginManager>(core->pluginManager());
}

IProtocol* LoginWorld::protocol(QString const& a_signature) const
{
    return core->pluginManager()->protocolBySign(a_signature);
}

IFakeConnectionControl* LoginWorld::lastConnection() const
{
    IProtocol* const fake = protocol(QStringLiteral("fake://"));
    // The plug-in is reached as a QObject because qobject_cast needs one; a plug-in without the
    // control interface yields null, as does a missing protocol.
    auto* const control = fake ? qobject_cast<IFakeProtocolControl*>(dynamic_cast<QObject*>(fake->plugin())) : nullptr;
    if (!control || control->connectionCount() == 0)
        return nullptr;
    return control->connection(control->connectionCount() - 1);
}

Ptr<IZylAccount> LoginWorld::activeZylAccount() const
{
    return core->accountManager()->activeZylAccount();
}

QString LoginWorld::storagePath() const
{
    return core->zylStoragePath();
}

// The account elements are joined with nothing between them, and the caption goes in unescaped, so
// it must already be valid XML text. The two-argument arg() substitutes in one pass: a "%1" inside
// the caption stays as it is.
QByteArray plainProfileList(QString const& a_caption, QStringList const& a_accounts)
{
    return QStringLiteral("<zyl_account><caption>%1</caption><accounts>%2</accounts><cl_format>p_xml</cl_format>"
                          "</zyl_account>")
        .arg(a_caption, a_accounts.join(QString()))
        .toUtf8();
}

QString plainProfileAccount(QString const& a_uin, QString const& a_protocol, QString const& a_extra)
{
    return QStringLiteral("<account><id>fake://%1</id><uin>%1</uin><protocol>%2</protocol><network>fake</network>"
                          "%3</account>")
        .arg(a_uin, a_protocol, a_extra);
}

QString plainProfileContacts(QString const& a_accountUin, int a_count)
{
    QString zylContacts;
    QString contacts;
    for (int i = 0; i < a_count; ++i) {
        QString const id = QStringLiteral("{00000000-0000-0000-0000-%1}").arg(i, 12, 10, QLatin1Char('0'));
        QString const uin = QString::number(5000 + i);
        zylContacts += QStringLiteral("<zyl_contact><id>%1</id><groups><id>Друзья</id></groups></zyl_contact>").arg(id);
        contacts += QStringLiteral("<contact><id>fake://%1#%2</id><uin>%1</uin><account_id>fake://%2</account_id>"
                                   "<zyl_contact_id>%3</zyl_contact_id><groups><id>Друзья</id></groups></contact>")
                        .arg(uin, a_accountUin, id);
    }
    return QStringLiteral("<groups><group><id>Друзья</id><caption>Друзья</caption></group></groups>"
                          "<zyl_contacts>%1</zyl_contacts><contacts>%2</contacts>")
        .arg(zylContacts, contacts);
}

LoginTest::LoginTest()
{
    logRecords().take();
}

LoginTest::~LoginTest()
{
    // Done here, while the home and the cipher still exist; the log is emptied afterwards so that
    // what the ending wrote does not reach the next test.
    endWorld();
    logRecords().take();
}

// The world is built on the first call, so extraPlugins must be filled before it; later changes
// count only after restart().
LoginWorld& LoginTest::world()
{
    if (!m_world)
        m_world = std::make_unique<LoginWorld>(cipher, extraPlugins);
    return *m_world;
}

void LoginTest::restart()
{
    endWorld();
    world();
}

// The end's event turn runs the test's timers, which may ask for world():
// they get the ending world, still whole, and not a new one started within
// it, whose notifications the old world's end would then cut off.
void LoginTest::endWorld()
{
    if (m_world)
        m_world->endUnclosed();
    // reset() clears the pointer before it deletes the world, so from here a call of world() would
    // build another.
    m_world.reset();
}

QString LoginTest::profilePath(QString const& a_profile) const
{
    return home.zylPath() + a_profile + QLatin1Char('/');
}

// Missing folders are created and an existing file is replaced. A failed open ends only this
// function: the test is marked failed but its body goes on.
void LoginTest::writeProfileFile(QString const& a_profile, QString const& a_file, QByteArray const& a_text)
{
    QDir().mkpath(profilePath(a_profile));
    QFile file(profilePath(a_profile) + a_file);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(a_text);
}

// The deferred cannot be awaited before the sign-on is answered, so signOn() comes first. The
// expectations do not stop the function, and the active account is returned even after a failure.
Ptr<IZylAccount> LoginTest::loginNewProfile(
    QString const& a_uin, QString const& a_password, AccountSettings const& a_settings)
{
    LoginWorld& running = world();
    Ptr<defer::defer_base> const result
        = running.accounts->login(a_uin, running.protocol(QStringLiteral("fake://")), a_password, a_settings);
    EXPECT_TRUE(signOn());
    EXPECT_TRUE(settles(result) && result->m_success);
    return running.activeZylAccount();
}

bool LoginTest::signOn()
{
    // The condition does the work itself: each poll tries to complete the newest connection, and
    // the first try that succeeds ends the wait.
    return waitFor([this] {
        IFakeConnectionControl* const connection = world().lastConnection();
        return connection && connection->completeNetwork();
    });
}

bool LoginTest::refuseSignOn(int a_code)
{
    return waitFor([this, a_code] {
        IFakeConnectionControl* const connection = world().lastConnection();
        return connection && connection->failSignOn(a_code);
    });
}

bool LoginTest::settles(Ptr<defer::defer_base> const& a_result)
{
    return waitFor([&] { return a_result->m_success || a_result->m_error; });
}

// The fake plug-in outlives the worlds of earlier tests, and with it their
// connections: completing a sign-on left waiting there would wake its
// stopped controller, which then saves into a HOME that is gone and tells
// this world's user.
bool LoginTest::ofThisWorld(IFakeConnectionControl const& a_connection)
{
    auto* const account = dynamic_cast<IAccount*>(a_connection.account());
    Ptr<IZylAccount> const owner = account ? account->zylAccount() : Ptr<IZylAccount>();
    // Both sides are compared as IZylCore pointers. A connection whose account is missing or has
    // no Zyl account counts as foreign.
    return owner && owner->core().get() == static_cast<IZylCore*>(world().core.get());
}

bool LoginTest::filesRead()
{
    return waitFor([this] {
        // The list is fetched anew at each poll, so controllers added meanwhile are counted. With
        // no controllers the condition holds at once, so start the login first.
        QList<NAccountsPlugins::CAccountsPlugin::ControllerPtr> const controllers
            = world().accounts->allZylAccountControllers();
        return std::none_of(controllers.begin(), controllers.end(),
            [](NAccountsPlugins::CAccountsPlugin::ControllerPtr const& a_controller) {
                return a_controller->isLoading();
            });
    });
}

bool LoginTest::waitFor(std::function<bool()> const& a_condition)
{
    return eventWait::until(a_condition);
}
