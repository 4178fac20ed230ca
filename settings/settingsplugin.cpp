/*
 * Serves settings in two scopes: shared ones, kept in one local file, and those of the active
 * account. Reads take the stored value and fall back to the registered default; writes change the
 * store, and a real change is then announced by signals. Signals of the account manager create,
 * switch and retire the settings of accounts. Shared passwords are sealed on the way into the
 * store and opened on the way out. init() starts loading the shared file before it registers
 * defaults and picks the language, which is itself a shared setting.
 */
#include "settingsplugin.h"

#include "qttranslations.h"
#include "translations.h"
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <weftline/reference/iterator.h>
#include <weftline/smartobject/propertiescontainer.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugin/pluginwaitcloseother.h>
#include <zyl/plugins/izylserverplugin.h>
#include <zyl/settings/defaultsettings.h>
#include <zyl/settings/settingnames.h>

#include <QLibraryInfo>
#include <QLocale>

namespace NSettings {

QString const localSettingFileName = QStringLiteral("local_setting.xml");

namespace {

QString const kAuthor = QStringLiteral("Weftline");
QString const kDefaultLocale = QStringLiteral("ru_RU");
char const kWaitText[] = "this plugin wait close some other plugin";

} // namespace

// Members are initialised in the order of their declaration: the store has to come before the
// controller that takes it, and m_environment after both, because its initialiser moves
// a_environment away and with it the file path.
CSettingsPlugin::CSettingsPlugin(Ptr<IPluginManager> const& a_manager, Environment a_environment)
    : CPlugin(a_manager)
    , m_sharedStore(std::make_shared<CSettingsStore>())
    , m_sharedFileController(std::make_shared<CFileSettingController>(a_environment.sharedFilePath, m_sharedStore))
    , m_environment(std::move(a_environment))
{
    // sharedSetting() and setSharedSetting() use the cipher without testing it, so it is required
    // from the start.
    ZYL_ASSERT(m_environment.cipher);
    g_safeSettings.setSettingPlugin(this);
    ZYL_ASSERT(connect(m_sharedStore.get(), SIGNAL(unserialized()), this, SLOT(sendSharedSettinsChanged())));
}

CSettingsPlugin::~CSettingsPlugin()
{
    g_safeSettings.resetSettingPlugin(this);
}

bool CSettingsPlugin::init()
{
    if (!CPlugin::init())
        return false;
    properties(QString::fromLatin1(pluginInfoProperties)).setValue(Value_Author, kAuthor);
    properties(QString::fromLatin1(pluginInfoProperties)).setValue(Value_Name, NPluginNames::settings);
    // Has to come before initLocalization(), which reads the stored locale from this store.
    m_sharedFileController->begin();
    registerDefaultSettings(_this_ptr<ISettingsPlugin>(this));
    initLocalization();
    return true;
}

// Ties the plug-in to the account manager. Without one nothing is connected and only the shared
// settings work. The connections are made by text, so the signatures must match the declared ones,
// ZylAccountPtr included.
void CSettingsPlugin::setupInterconnections()
{
    Ptr<IAccountManager> const manager = accountManager();
    if (!manager) {
        LOG_ERROR << L"settings plugin: no account manager to follow";
        return;
    }
    QObject* const source = manager->getQObject();
    ZYL_ASSERT(
        connect(source, SIGNAL(zylAccountCreated(ZylAccountPtr)), this, SLOT(addZylAccountSettings(ZylAccountPtr))));
    ZYL_ASSERT(
        connect(source, SIGNAL(zylAccountRemoved(ZylAccountPtr)), this, SLOT(removeZylAccountSettings(ZylAccountPtr))));
    ZYL_ASSERT(connect(source, SIGNAL(zylAccountDeactivated(ZylAccountPtr)), this, SLOT(resetActiveSettings())));
    ZYL_ASSERT(
        connect(source, SIGNAL(zylAccountActivated(ZylAccountPtr)), this, SLOT(onZylAccountActivated(ZylAccountPtr))));
    // An account's settings follow the service's copy from its login there.
    if (Ptr<IZylServerPlugin> const server = zylServer())
        connect(server->getQObject(), SIGNAL(connectionReady(ZylAccountPtr)), this,
            SLOT(startZylAccountService(ZylAccountPtr)));
}

void CSettingsPlugin::start() { }

bool CSettingsPlugin::finish()
{
    return true;
}

CPropertiesContainer const& CSettingsPlugin::pluginInfo() const
{
    return CPlugin::pluginInfo();
}

// Closes last, because other plug-ins may still read and write settings. The count includes this
// plug-in: with three left the result fails with PluginWaitCloseOther, with one left closing goes
// ahead. Stopping the controllers then starts the save of changes still pending.
sequence::deferred_result<void> CSettingsPlugin::close()
{
    Ptr<IPluginManager> const manager = pluginManager();
    if (manager && manager->pluginsIterator()->count() > 1) {
        LOG_INFO << L"settings plugin close at end";
        return sequence::makeException<void>(
            sequence::exception(new PluginWaitCloseOther(kWaitText, QString::fromLatin1(kWaitText))));
    }
    m_sharedFileController->stop();
    for (ZylAccountSettingsPtr const& settings : qAsConst(m_zylAccountSettings))
        settings->stop();
    return CPlugin::close();
}

namespace {

// The settings that hold a password: the proxy's, and the start-up password
// an older version kept readable as Base64.
QList<QPair<QString, QString>> settingsProtectedSecrets()
{
    return { { NConnection::proxyPassword, NConnection::groupName }, { NStartUp::password, NStartUp::groupName } };
}

} // namespace

// The pair is key first, then group, as in the list; swapped arguments would simply not match.
bool CSettingsPlugin::isProtectedSecret(QString const& a_key, QString const& a_group)
{
    return settingsProtectedSecrets().contains({ a_key, a_group });
}

// A stored value that is null counts as unset and gives the default. A sealed password that no key
// opens comes back as an empty string, not as the default. Defaults are returned as registered and
// do not pass through the cipher.
QVariant CSettingsPlugin::sharedSetting(QString const& a_key, QString const& a_group) const
{
    QVariant const stored = m_sharedStore->value(a_key, a_group);
    if (stored.isNull())
        return m_sharedDefaults.value(a_key, a_group);
    if (isProtectedSecret(a_key, a_group) && stored.userType() == QMetaType::QString)
        return m_environment.cipher->reveal(stored.toString());
    return stored;
}

// Stores a shared value and reports it if it changed. A non-empty string under a protected key is
// sealed first; null and empty values skip that step, so a password can be cleared without a
// usable key.
void CSettingsPlugin::setSharedSetting(QString const& a_key, QVariant const& a_value, QString const& a_group)
{
    QVariant stored = a_value;
    if (isProtectedSecret(a_key, a_group) && a_value.userType() == QMetaType::QString
        && !a_value.toString().isEmpty()) {
        // A fresh seal differs every time: compare the clear texts.
        QVariant const current = m_sharedStore->value(a_key, a_group);
        if (!current.isNull() && CSecretCipher::isProtected(current.toString())
            && m_environment.cipher->reveal(current.toString()) == a_value.toString())
            return;
        std::optional<QString> const sealed = m_environment.cipher->protect(a_value.toString());
        // Without a seal the old value stays, and neither a save nor a signal follows.
        if (!sealed)
            return;
        stored = *sealed;
    }
    if (!m_sharedStore->set(a_key, a_group, stored))
        return;
    m_sharedFileController->modify(false);
    // Sent after the store has changed, so that a slot reading the setting gets the new value. The
    // signal carries the clear a_value, not the sealed text.
    emit settingChanged(a_key, a_group, a_value);
    emit updateSharedSetting(a_key, a_group);
    emit updateSetting(a_key, a_group);
}

// Works through null, which reads as unset. settingChanged then carries null too, so a listener
// that needs the value in force has to ask sharedSetting().
void CSettingsPlugin::setSharedSettingToDefault(QString const& a_key, QString const& a_group)
{
    setSharedSetting(a_key, QVariant(), a_group);
}

// Announces a new default only if it changes what readers see. With 8 stored, moving the default
// from 5 to 6 is silent; with nothing stored, it is reported as 6.
void CSettingsPlugin::registerSharedSetting(QString const& a_key, QVariant const& a_value, QString const& a_group)
{
    QVariant const before = sharedSetting(a_key, a_group);
    m_sharedDefaults.set(a_key, a_group, a_value);
    if (before == sharedSetting(a_key, a_group))
        return;
    emit settingChanged(a_key, a_group, a_value);
    emit updateSharedSetting(a_key, a_group);
    emit updateSetting(a_key, a_group);
}

// Asks the account's settings first, including those of an account still signing on, and takes the
// default when they hold nothing or there are none.
QVariant CSettingsPlugin::setting(QString const& a_key, QString const& a_group) const
{
    if (ZylAccountSettingsPtr const active = readZylAccountSettings()) {
        QVariant const value = active->get(a_key, a_group);
        if (!value.isNull())
            return value;
    }
    return m_defaults.value(a_key, a_group);
}

// Writes only to the active account. Without one the value is dropped and no signal is sent,
// although setting() may already be reading from an account that is signing on.
void CSettingsPlugin::setSetting(QString const& a_key, QVariant const& a_value, QString const& a_group)
{
    ZylAccountSettingsPtr const active = activeZylAccountSettings();
    if (!active || !active->set(a_key, a_group, a_value))
        return;
    emit settingChanged(a_key, a_group, a_value);
    emit updateSetting(a_key, a_group);
}

void CSettingsPlugin::setSettingToDefault(QString const& a_key, QString const& a_group)
{
    setSetting(a_key, QVariant(), a_group);
}

// Follows the same rule as registerSharedSetting(): a value set in the account hides the new
// default, and then no signal is sent.
void CSettingsPlugin::registerSetting(QString const& a_key, QVariant const& a_value, QString const& a_group)
{
    QVariant const before = setting(a_key, a_group);
    m_defaults.set(a_key, a_group, a_value);
    if (before == setting(a_key, a_group))
        return;
    emit settingChanged(a_key, a_group, a_value);
    emit updateSetting(a_key, a_group);
}

void CSettingsPlugin::setAllSettingsToDefault()
{
    if (ZylAccountSettingsPtr const active = activeZylAccountSettings())
        active->clear();
    m_sharedStore->clear();
    m_sharedFileController->modify(false);
    // An empty key and group stand for every setting, so listeners have to read again whatever
    // they use.
    emit settingChanged(QString(), QString(), QVariant());
    emit updateSharedSetting(QString(), QString());
    emit updateSetting(QString(), QString());
}

bool CSettingsPlugin::checkUpdates()
{
    return true;
}

QNetworkProxy CSettingsPlugin::proxyInfo()
{
    return getProxySettings(_this_ptr<ISettingsPlugin>(this));
}

// Gives a null pointer for an account that has no settings here.
ZylAccountSettingsPtr CSettingsPlugin::zylAccountSettings(Ptr<IZylAccount> const& a_account) const
{
    return m_zylAccountSettings.value(a_account);
}

// Looks the active account up on first use and keeps the result until resetActiveSettings(). A
// failed lookup is not kept: the pointer stays null and the next call tries again.
ZylAccountSettingsPtr CSettingsPlugin::activeZylAccountSettings() const
{
    if (!m_activeSettings) {
        if (Ptr<IZylAccount> const active = activeZylAccount())
            m_activeSettings = zylAccountSettings(active);
    }
    return m_activeSettings;
}

// For reading only. Between the creation of an account and its activation there are no active
// settings, and the newest account's settings stand in.
ZylAccountSettingsPtr CSettingsPlugin::readZylAccountSettings() const
{
    ZylAccountSettingsPtr const active = activeZylAccountSettings();
    return active ? active : m_signingOnSettings;
}

Ptr<IZylServerPlugin> CSettingsPlugin::zylServer()
{
    Ptr<IPluginManager> const manager = pluginManager();
    return manager ? manager->zylServer() : Ptr<IZylServerPlugin>();
}

void CSettingsPlugin::addZylAccountSettings(ZylAccountPtr a_account)
{
    // Two controllers on one file would overwrite each other: the earlier
    // settings flush their changes and stop for good before the new ones load.
    if (ZylAccountSettingsPtr const earlier = m_zylAccountSettings.value(a_account))
        earlier->retire();
    auto const settings = std::make_shared<CZylAccountSettings>(a_account, zylServer());
    settings->start();
    ZYL_ASSERT(connect(settings->store().get(), SIGNAL(unserialized()), this, SLOT(sendZylAccountSettingsChanged())));
    m_zylAccountSettings.insert(a_account, settings);
    // Lets setting() read from the new account before it is active; onZylAccountActivated() ends
    // this.
    m_signingOnSettings = settings;
}

// Does nothing for an unknown account. The settings are retired before they leave the table, since
// other holders may keep the object alive.
void CSettingsPlugin::removeZylAccountSettings(ZylAccountPtr a_account)
{
    auto const found = m_zylAccountSettings.find(a_account);
    if (found == m_zylAccountSettings.end())
        return;
    // The account is gone: its files must not be written again, whoever
    // still holds its settings.
    (*found)->retire();
    // Otherwise setting() would go on reading the values of an account that no longer exists.
    if (*found == m_signingOnSettings)
        m_signingOnSettings.reset();
    m_zylAccountSettings.erase(found);
}

// Runs when the server connection of an account is ready; an account without settings here is
// passed over.
void CSettingsPlugin::startZylAccountService(ZylAccountPtr a_account)
{
    if (ZylAccountSettingsPtr const settings = m_zylAccountSettings.value(a_account))
        settings->startService();
}

// Both signals go out with an empty key and group, since a load or a change of account may alter
// any value.
void CSettingsPlugin::sendZylAccountSettingsChanged()
{
    emit updateSetting(QString(), QString());
    emit settingChanged(QString(), QString(), QVariant());
}

// Runs after the shared store has been filled from its file. Plain passwords are sealed first, so
// listeners called by the signal already meet the sealed store.
void CSettingsPlugin::sendSharedSettinsChanged()
{
    protectPlainSecrets();
    emit updateSharedSetting(QString(), QString());
}

// A password written before secrets were protected is read as it is
// and sealed now, so that the next save no longer holds it in clear.
void CSettingsPlugin::protectPlainSecrets()
{
    for (auto const& [key, group] : settingsProtectedSecrets()) {
        QVariant const stored = m_sharedStore->value(key, group);
        // Skips what is unset, empty or already sealed, so the pass can run after every load
        // without sealing anything twice.
        if (stored.userType() != QMetaType::QString || stored.toString().isEmpty()
            || CSecretCipher::isProtected(stored.toString()))
            continue;
        std::optional<QString> const sealed = m_environment.cipher->protect(stored.toString());
        if (sealed && m_sharedStore->set(key, group, *sealed))
            m_sharedFileController->modify(false);
    }
}

// The next activeZylAccountSettings() looks the active account up again; without this it would go
// on serving the one that was left.
void CSettingsPlugin::resetActiveSettings()
{
    m_activeSettings.reset();
}

void CSettingsPlugin::onZylAccountActivated(ZylAccountPtr)
{
    m_signingOnSettings.reset();
    sendZylAccountSettingsChanged();
}

// Names the translation that was loaded, which may differ from the stored choice when that one had
// no module. Empty if none was loaded.
QString CSettingsPlugin::currentLocal() const
{
    return m_currentLocalization.name;
}

// Only stores the name: the translation in use stays until initLocalization() runs again. An empty
// name means the system's language.
void CSettingsPlugin::setCurrentLocal(QString const& a_name)
{
    setSharedSetting(NLocalization::locale, a_name, NLocalization::groupName);
}

// A function given in the environment takes precedence over the core's resolver. Without core or
// resolver the list is empty, and the program keeps its built-in texts.
QStringList CSettingsPlugin::translationFolders() const
{
    if (m_environment.translationFolders)
        return m_environment.translationFolders();
    Ptr<IZylCore> const kernel = core();
    Ptr<IImagePathResolver const> const resolver = kernel ? kernel->imagePathResolver() : nullptr;
    return resolver ? resolver->translations() : QStringList();
}

QList<Localization> CSettingsPlugin::availableLocalization() const
{
    return CTranslations(translationFolders()).available();
}

// Tries the stored locale, then the system's, then ru_RU, and stops at the first that loads. With
// de_DE stored but no module for it, and en_US as the system's locale with one, the result is
// en_US. An empty m_currentLocalization.name means that nothing has loaded yet, and each step
// tests it.
void CSettingsPlugin::initLocalization()
{
    CTranslations const translations(translationFolders());
    auto const attempt = [&](QString const& a_name) {
        QPair<QTranslator*, QString> const loaded = translations.load(a_name, QStringList());
        if (!loaded.first)
            return;
        m_currentLocalization = CTranslations::describe(*loaded.first);
        // Set after describe(), whose result replaces the whole structure. The name is the one
        // load() reports, not the one asked for.
        m_currentLocalization.name = loaded.second;
    };

    QString const stored = sharedSetting(NLocalization::locale, NLocalization::groupName).toString();
    if (!stored.isEmpty()) {
        LOG_INFO << L"try load " << stored << L"localization";
        attempt(stored);
    }
    if (m_currentLocalization.name.isEmpty()) {
        LOG_INFO << L"try load system localization";
        QString const system = QLocale::system().name();
        LOG_INFO << L"try load system locale: " << system;
        attempt(system);
    }
    if (m_currentLocalization.name.isEmpty()) {
        LOG_INFO << L"try load default local: ru_RU";
        attempt(kDefaultLocale);
    }
    // The program's own texts are Russian: without a translation they stay.
    if (m_currentLocalization.name.isEmpty())
        LOG_WARN << L"[failed] " << L"load localization: the program's own texts stay";
    else
        LOG_INFO << L"localization " << m_currentLocalization.name << L" loaded";
    // Qt's own dialogs speak the language of the program's module.
    QString const language
        = m_currentLocalization.name.isEmpty() ? QLocale::system().name() : m_currentLocalization.name;
    installQtTranslations(QLocale(language), m_environment.qtTranslationsFolder);
    // Dates and sizes that Qt writes for the program, the file dialog's
    // list among them, follow its language rather than the terminal's.
    QLocale::setDefault(QLocale(language));
}

} // namespace NSettings

// Assembles the plug-in from the core's storage folder. File names are appended to the folder
// directly, so it has to end in a separator. The cipher comes from processSecretCipher(), so the
// plug-in shares its keys with the other users of that cipher.
Ptr<ISettingsPlugin> gCreateSettingsPlugin(Ptr<IZylCore> const& a_core)
{
    QString const folder = a_core->zylStoragePath();
    NSettings::CSettingsPlugin::Environment environment;
    environment.sharedFilePath = folder + NSettings::localSettingFileName;
    environment.cipher = NSettings::processSecretCipher(folder);
    environment.qtTranslationsFolder = QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    return _new_ptr<ISettingsPlugin>(new NSettings::CSettingsPlugin(a_core->pluginManager(), std::move(environment)));
}
