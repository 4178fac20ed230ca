#include "installed_kernel.h"

#include "builtin_factories.h"
#include "factory/accountfactory.h"
#include "factory/zylaccountfactory.h"
#include "settingsplugin.h"
#include "support/event_wait.h"
#include "support/test_application.h"
#include <zyl/paths/imagepathresolver.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>
#include <zyl/settings/secretcipher.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// The settings plug-in itself, its shared file in the per-user folder, its
// translations in the given folders; no secret is kept, so no key store is
// asked.
Ptr<IPlugin> makeInstalledSettings(Ptr<IZylCore> const& a_core, QStringList const& a_translationFolders)
{
    NSettings::CSettingsPlugin::Environment environment;
    environment.sharedFilePath = a_core->zylStoragePath() + NSettings::localSettingFileName;
    environment.translationFolders = [a_translationFolders] { return a_translationFolders; };
    environment.cipher
        = std::make_shared<NSettings::CSecretCipher>(std::vector<std::unique_ptr<NSettings::ISecretKeyStore>>());
    return _new_ptr<ISettingsPlugin>(new NSettings::CSettingsPlugin(a_core->pluginManager(), std::move(environment)));
}

BuiltinPluginFactories installedBuiltins(QStringList const& a_translationFolders, BuiltinPluginFactories const& a_own)
{
    // Starts from a fresh world, so scripts set before the kernel is constructed are lost and
    // earlier recorded calls are gone.
    builtinWorld() = BuiltinWorld();
    BuiltinPluginFactories factories = builtinFactories();
    // Inserting under an existing name replaces the fake settings factory, so "settings" no longer
    // appears among the recorded calls.
    factories.insert(NPluginNames::settings, [a_translationFolders](Ptr<IZylCore> const& a_core) {
        return makeInstalledSettings(a_core, a_translationFolders);
    });
    // Comes last, so a factory supplied by the test wins over both the fakes and the settings
    // plug-in above.
    factories.insert(a_own);
    return factories;
}

void linkIntoInstallation(QString const& a_library, QString const& a_folder)
{
    // The folder has to end in a separator. The link keeps the library's file name, so linking two
    // libraries of the same name fails the check for the second.
    QString const link = a_folder + QFileInfo(a_library).fileName();
    EXPECT_TRUE(QFile::link(a_library, link)) << link.toStdString();
}

} // namespace

CInstalledZylCore::CInstalledZylCore(
    Ptr<IZylApplication> const& a_application, BuiltinPluginFactories a_builtins, QString a_prefix)
    : NKernel::CZylCore(a_application, std::move(a_builtins))
    , m_prefix(std::move(a_prefix))
{
}

Ptr<IImagePathResolver const> CInstalledZylCore::newPathManager()
{
    // The prefix is stored without a trailing separator, hence the slash here.
    return _new_ptr<IImagePathResolver const>(new CImagePathResolver(application(), m_prefix + "/bin"));
}

InstalledKernel::InstalledKernel(QStringList const& a_libraries, Ptr<IGuiCore> const& a_gui,
    QStringList const& a_translationFolders, BuiltinPluginFactories const& a_builtins)
    : application(_new_ptr(new CWorldApplication))
{
    QCoreApplication::setApplicationName(QStringLiteral("ZYL"));
    QString const plugins = prefix.path() + "/lib/zyl/";
    QDir().mkpath(prefix.path() + "/bin");
    QDir().mkpath(plugins);
    // The libraries have to be linked before the external plug-ins are loaded further down, or
    // they would not be found.
    linkIntoInstallation(QStringLiteral(ZYL_FAKE_PROTOCOL_LIBRARY), plugins);
    for (QString const& library : a_libraries)
        linkIntoInstallation(library, plugins);

    application->gui = a_gui;
    core = _new_ptr(
        new CInstalledZylCore(application, installedBuiltins(a_translationFolders, a_builtins), prefix.path()));
    application->core = core;
    CTestApplication::instance()->setNotificationHandler(application);
    core->init();
    // The built-in plug-ins are loaded and prepared first, so that the settings are ready and
    // known to the application when the external ones load. The second preparePlugins() is for
    // those external plug-ins.
    this->plugins().loadPlugins();
    this->plugins().preparePlugins();
    application->settingsPlugin = this->plugins().settings();
    this->plugins().loadExternalPlugins();
    this->plugins().preparePlugins();

    zylAccount = check_cast<NKernel::CZylAccount>(manager()._zylAccountFactory()->create(QStringLiteral("main")));
    manager().setActiveZylAccount(zylAccount);
    // Stays null if the fake protocol did not register, and lastConnection() must not be called
    // then.
    if (IProtocol* const protocol = this->plugins().protocolBySign(QStringLiteral("fake://")))
        control = qobject_cast<IFakeProtocolControl*>(dynamic_cast<QObject*>(protocol->plugin()));
}

InstalledKernel::~InstalledKernel()
{
    // Steps still queued run now, while the account, the plug-ins and the core they may use still
    // exist.
    for (int round = 0; round < 64; ++round)
        QCoreApplication::sendPostedEvents();
    CTestApplication::instance()->setNotificationHandler(Ptr<IZylApplication>());
    // The account is deactivated before the reference to it is dropped, and manager() needs the
    // core, so this has to come before the core is released.
    manager().unsetActiveZylAccount();
    zylAccount = nullptr;
    application->settingsPlugin = nullptr;
    application->gui = nullptr;
    // The application and the core were given to each other during construction, so the
    // application's side is cleared before the core is let go.
    application->core = nullptr;
    core = nullptr;
    // Objects that asked to be deleted later during the teardown are deleted here; this type of
    // event has to be named to be delivered outside an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

NKernel::CPluginManager& InstalledKernel::plugins() const
{
    return *check_cast<NKernel::CPluginManager>(core->pluginManager());
}

NKernel::CAccountManager& InstalledKernel::manager() const
{
    return *core->_accountManager();
}

Ptr<ISettingsPlugin> InstalledKernel::settings() const
{
    return plugins().settings();
}

Ptr<NKernel::CAccount> InstalledKernel::makeAccount(QString const& a_uin)
{
    NKernel::CAccountFactory& factory = *manager()._accountFactory();
    Ptr<NKernel::CAccount> const account = factory._create(
        AccountUin(a_uin), Protocol(QStringLiteral("fake://")), Network(QStringLiteral("fake")), zylAccount);
    // Creating an account does not attach it, so both steps are needed before it belongs to the
    // Zyl account.
    factory._attach(account, zylAccount);
    return account;
}

IFakeConnectionControl& InstalledKernel::lastConnection() const
{
    // Meant to be called after makeAccount(): with no connection yet the index would be -1.
    return *control->connection(control->connectionCount() - 1);
}

bool InstalledKernel::waitFor(std::function<bool()> const& a_condition) const
{
    return eventWait::until(a_condition);
}
