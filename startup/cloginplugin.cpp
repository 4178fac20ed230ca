#include "cloginplugin.h"
#include "keychainloginstore.h"

#include <weftline/defer/defer_callbacks.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <weftline/sequence/check_exception.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/netwm/netwm.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginmanagererrors.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/iaccountsplugin.h>
#include <zyl/popup/questionpopup.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>
#include <zyl/startup/iloginsecretstore.h>
#include <zyl/startup/loginplugin.h>
#include <zyl/startup/startupwidget.h>

#include <QByteArray>

namespace {

QString const kLoginPluginAuthor = QStringLiteral("Ilya Voronin");

// Without a settings plug-in the result is an invalid QVariant, which the callers' toBool() and
// toString() read as false and empty.
QVariant loginStartUpSetting(QString const& a_key)
{
    ISettingsPlugin* settings = quickSettings()->plugin();
    return settings ? settings->sharedSetting(a_key, NSettings::NStartUp::groupName) : QVariant();
}

// Kept in the settings, not in memory: the choice not to keep a password is
// also made where the store is out of reach (the password pop-up), and a
// removal that failed must be tried again in a later run.
void markStoreMayHoldPassword(bool a_may)
{
    if (ISettingsPlugin* settings = quickSettings()->plugin())
        settings->setSharedSetting(NSettings::NStartUp::passwordInStore, a_may, NSettings::NStartUp::groupName);
}

// Either flag is enough: a saved password counts even where the mark was not set. Read this before
// doSavePassword is rewritten, or that evidence is lost.
bool storeMayHoldPassword()
{
    return loginStartUpSetting(NSettings::NStartUp::passwordInStore).toBool()
        || loginStartUpSetting(NSettings::NStartUp::doSavePassword).toBool();
}

} // namespace

// The store may be null. The methods here then go on without it, and a new password is not kept.
CLoginPlugin::CLoginPlugin(Ptr<IPluginManager> const& a_manager, std::shared_ptr<ILoginSecretStore> a_store)
    : CPlugin(a_manager)
    , m_store(std::move(a_store))
{
    tags()->set_tag(L"plugin", L"login plugin");
}

CLoginPlugin::~CLoginPlugin() = default;

bool CLoginPlugin::init()
{
    if (!CPlugin::init())
        return false;
    QString const info = QString::fromLatin1(pluginInfoProperties);
    setPropertyValue(Value_Name, NPluginNames::loginPlugin, info);
    setPropertyValue(Value_Author, kLoginPluginAuthor, info);
    return true;
}

// The screen goes before the base class closes. Deleting a null pointer does nothing, so this also
// works when no screen was made.
sequence::deferred_result<void> CLoginPlugin::close()
{
    delete m_startUpWidget.data();
    m_startUpWidget = nullptr;
    return CPlugin::close();
}

// Makes the screen on the first call and returns the same one afterwards. The QPointer turns null
// if the screen is destroyed elsewhere, and the next call then builds and connects a new one.
CStartUpWidget* CLoginPlugin::startupWidget()
{
    if (m_startUpWidget)
        return m_startUpWidget;
    Ptr<IZylApplication> const zylApplication = application();
    Ptr<IGuiCore> const gui = zylApplication ? zylApplication->guiCore() : Ptr<IGuiCore>();
    auto* screen = new CStartUpWidget(gui, Ptr<ILoginPlugin>(this), nullptr);
    // Once, here: in Qt 5 a change of the flags hides a visible window.
    screen->setWindowFlags(Qt::Tool);
    m_startUpWidget = screen;
    ZYL_ASSERT(connect(screen, &CStartUpWidget::accepted, this, &CLoginPlugin::onLoginAccepted));
    // The screen is also the context object, so this connection, and the gui captured in it, end
    // with the screen.
    ZYL_ASSERT(connect(screen, QOverload<SettingTabs, bool>::of(&CStartUpWidget::showSettings), screen,
        [gui](SettingTabs a_tab, bool a_canChange) { gui->openSettings(a_tab, a_canChange); }));
    return screen;
}

void CLoginPlugin::login(bool a_storedLogin)
{
    CStartUpWidget* screen = startupWidget();
    if (screen->isVisible()) {
        netwm::activateWindow(screen);
        return;
    }
    if (a_storedLogin) {
        getLoginSettings();
        readProfileAhead();
    } else {
        screen->setLogin(QString());
        screen->setPassword(QString());
    }
    if (screen->autoLogin() && !activeZylAccount() && !screen->login().isEmpty() && !screen->pwd().isEmpty()) {
        onLoginAccepted();
        return;
    }
    // In the middle of the screen's free area: left to the window manager,
    // the screen came up in a corner, under a panel.
    Ptr<IZylApplication> const zylApplication = application();
    if (Ptr<IGuiCore> const gui = zylApplication ? zylApplication->guiCore() : Ptr<IGuiCore>())
        gui->moveToCenter(screen);
    screen->show();
}

void CLoginPlugin::readProfileAhead()
{
    CStartUpWidget* const screen = startupWidget();
    Ptr<IPluginManager> const manager = pluginManager();
    if (!manager || activeZylAccount() || screen->login().isEmpty())
        return;
    IProtocol* const protocol = manager->protocolBySign(screen->m_protocolId);
    if (Ptr<IAccountsPlugin> const accounts = manager->accounts(); accounts && protocol)
        accounts->readProfileAhead(screen->login(), protocol);
}

// Collects the saved values and hands them to the screen in one setDefault() call. The password
// comes from the store, or else from the older entry in the settings; with neither it stays empty.
void CLoginPlugin::getLoginSettings()
{
    QString const savedLogin = loginStartUpSetting(NSettings::NStartUp::login).toString();
    bool const passwordSaved = loginStartUpSetting(NSettings::NStartUp::doSavePassword).toBool();
    QString password;
    // The entry must belong to the saved login: with "100" in the settings and "200" in the store,
    // the stored password is not used and the field stays empty.
    ILoginSecretStore::Entry entry;
    // The store holds a password only while the user keeps one saved:
    // without, the credential service and its libraries stay unloaded.
    if (passwordSaved && m_store && m_store->read(entry) == ILoginSecretStore::Answer::Done
        && entry.login == savedLogin)
        password = entry.password;
    QString const legacy = loginStartUpSetting(NSettings::NStartUp::password).toString();
    if (!legacy.isEmpty()) {
        // A password kept readable on disk by an older version: into the
        // store at once, and gone from the settings.
        QString const decoded = QString::fromUtf8(QByteArray::fromBase64(legacy.toLatin1()));
        // A password found in the store wins over the older one for the form.
        if (password.isEmpty())
            password = decoded;
        if (m_store) {
            // Marked before the write: if the write fails or the program ends in between, a later
            // choice not to save still tries the removal.
            markStoreMayHoldPassword(true);
            // The settings entry is emptied only after the store answered Done. Otherwise a store
            // out of reach would cost the user the one remaining copy; it stays and is moved on a
            // later start.
            if (m_store->write({ savedLogin, decoded }) == ILoginSecretStore::Answer::Done)
                if (ISettingsPlugin* settings = quickSettings()->plugin())
                    settings->setSharedSetting(
                        NSettings::NStartUp::password, QString(), NSettings::NStartUp::groupName);
        }
    }
    startupWidget()->setDefault(savedLogin, password, passwordSaved,
        loginStartUpSetting(NSettings::NStartUp::autoLogin).toBool(),
        loginStartUpSetting(NSettings::NStartUp::protocolId).toString());
}

void CLoginPlugin::setLoginSettings(Request const& a_request)
{
    Ptr<IPluginManager> const manager = pluginManager();
    Ptr<ISettingsPlugin> const settings = manager ? manager->settings() : Ptr<ISettingsPlugin>();
    // Taken before the settings change. With doSavePassword true, the mark false and the user now
    // unticking the box, asking after the writes below would give false and the stored password
    // would never be removed.
    bool const storeMayHold = storeMayHoldPassword();
    if (settings) {
        settings->setSharedSetting(
            NSettings::NStartUp::doSavePassword, a_request.savePassword, NSettings::NStartUp::groupName);
        settings->setSharedSetting(NSettings::NStartUp::autoLogin, a_request.autoLogin, NSettings::NStartUp::groupName);
        settings->setSharedSetting(NSettings::NStartUp::login, a_request.login, NSettings::NStartUp::groupName);
        // Emptied whatever the user chose: the password itself goes to the store alone.
        settings->setSharedSetting(NSettings::NStartUp::password, QString(), NSettings::NStartUp::groupName);
        settings->setSharedSetting(
            NSettings::NStartUp::protocolId, a_request.protocolId, NSettings::NStartUp::groupName);
    }
    if (!m_store)
        return;
    if (a_request.savePassword) {
        // The mark comes first here too. The answer of the write is not needed for it: after a
        // failed write it stays true, and a later removal is still tried.
        markStoreMayHoldPassword(true);
        m_store->write({ a_request.login, a_request.password });
    } else if (storeMayHold) {
        forgetStoredPassword();
    }
}

// "Запомнить" on the screen that adds an account is the program's one
// switch, which the profile's save applies to every account's password; the
// default login and its stored password stay the first account's.
void CLoginPlugin::setSavePasswordOfAdded(bool a_save)
{
    Ptr<IPluginManager> const manager = pluginManager();
    Ptr<ISettingsPlugin> const settings = manager ? manager->settings() : Ptr<ISettingsPlugin>();
    // As in setLoginSettings(), asked before doSavePassword is overwritten.
    bool const storeMayHold = storeMayHoldPassword();
    if (settings)
        settings->setSharedSetting(NSettings::NStartUp::doSavePassword, a_save, NSettings::NStartUp::groupName);
    // Switching on changes the flag alone, since the added account's password does not belong in
    // the entry of the first one. Switching off also removes that entry.
    if (!a_save && m_store && storeMayHold)
        forgetStoredPassword();
}

// The mark is cleared only by a removal that was Done. With Unreachable it stays true, so the next
// save without a password tries again. The callers check m_store first.
void CLoginPlugin::forgetStoredPassword()
{
    markStoreMayHoldPassword(m_store->remove() != ILoginSecretStore::Answer::Done);
}

// Starts one request at a time. It is reached from the screen's signal and directly from login(),
// in which case the screen may still be hidden.
void CLoginPlugin::onLoginAccepted()
{
    LOG_TRACE << L"on login accepted";
    if (m_loginBusy)
        return;
    m_loginBusy = true;
    CStartUpWidget* screen = startupWidget();
    // From here on the request is read from this copy. m_loginBusy keeps it from being overwritten
    // until releaseLogin().
    m_request = { screen->login(), screen->pwd(), screen->savePassword(), screen->autoLogin(), screen->m_protocolId,
        screen->m_accountSettings };
    // Decided once, so the catch block treats the screen according to the path that was really
    // taken.
    bool const adding = bool(activeZylAccount());
    try {
        if (adding)
            createNewAccount();
        else
            createNewZylAccount();
    } catch (...) {
        // A request that could not start leaves the screen usable.
        releaseLogin();
        if (m_startUpWidget) {
            m_startUpWidget->setZYLEnabled(true);
            if (!adding)
                m_startUpWidget->show();
        }
        throw;
    }
}

// An absent plug-in ends in throwPluginNotFound(), so the callers use the result without a test of
// their own.
Ptr<IAccountsPlugin> CLoginPlugin::accountsPlugin()
{
    Ptr<IPluginManager> const manager = pluginManager();
    Ptr<IPlugin> const plugin = manager ? manager->_plugin(NPluginNames::accounts) : Ptr<IPlugin>();
    if (!plugin)
        throwPluginNotFound(NPluginNames::accounts);
    return check_cast<IAccountsPlugin>(plugin);
}

// Logs in to a Zyl account. The screen is disabled for the duration, and the accept and denay
// methods enable it again.
void CLoginPlugin::createNewZylAccount()
{
    LOG_INFO << L"create new zyl account";
    Ptr<IAccountsPlugin> const accounts = accountsPlugin();
    startupWidget()->setZYLEnabled(false);
    IProtocol* protocol = pluginManager()->protocolBySign(m_request.protocolId);
    Ptr<defer::defer_base> const result
        = accounts->login(m_request.login, protocol, m_request.password, m_request.settings);
    // 2 stands for a failure, 1 for a success, 0 for a result that is not there yet.
    LOG_DEBUG << L"status " << (result->m_error ? 2 : result->m_success ? 1 : 0);
    Ptr<CLoginPlugin> const self(this);
    result->addCallback(defer::callback::method(&CLoginPlugin::acceptNewZylAccount, self));
    // Added before tellLoginError(), which looks for a visible screen: an automatic login starts
    // with the screen hidden, and denayNewZylAccount() has to show it first for a refused password
    // to be told at its field.
    result->addErrback(defer::callback::method(&CLoginPlugin::denayNewZylAccount, self));
    result->addErrback(defer::callback::_callback<notification::CError>(
        [self](notification::CError const& a_error) { self->tellLoginError(a_error); }));
}

// Adds an account to the active one. Its errors are posted as they are, without the password-field
// route of a first login.
void CLoginPlugin::createNewAccount()
{
    Ptr<IZylAccount> const account = activeZylAccount();
    IProtocol* protocol = pluginManager()->protocolBySign(m_request.protocolId);
    Ptr<IPluginManager> const manager = pluginManager();
    Ptr<IAccountsPlugin> const accounts = manager->accounts();
    if (!accounts)
        throwPluginNotFound(NPluginNames::accounts);
    Ptr<defer::defer_base> const result
        = accounts->appendAccount(account, m_request.login, protocol, m_request.password, m_request.settings);
    Ptr<CLoginPlugin> const self(this);
    result->addCallback(defer::callback::method(&CLoginPlugin::acceptNewAccount, self, m_request.login));
    result->addErrback(defer::callback::method(&CLoginPlugin::denayNewAccount, self));
    result->addErrback(defer::callback::_callback<notification::CError>(&defer::callback::_post_error));
}

// Each way a request can end must come through here. Were one left out, onLoginAccepted() would
// ignore all later attempts.
void CLoginPlugin::releaseLogin()
{
    m_loginBusy = false;
}

void CLoginPlugin::acceptNewZylAccount()
{
    LOG_INFO << L"create new zyl account success";
    if (m_startUpWidget) {
        m_startUpWidget->close();
        m_startUpWidget->setZYLEnabled(true);
    }
    releaseLogin();
    // A copy, because after the release a new login may replace m_request while this one is still
    // being saved.
    Request const request = m_request;
    // Asks only if this login created the account: for "100" the last created uin must be "100"
    // too. A login to an existing account passes without the question.
    if (accountsPlugin()->lastCreatedAccountUin() == request.login)
        askForAnother(request.login);
    setLoginSettings(request);
}

// Saves the password switch alone; the default login, the protocol and the automatic login stay as
// they were.
void CLoginPlugin::acceptNewAccount(QString uin)
{
    if (m_startUpWidget) {
        m_startUpWidget->setZYLEnabled(true);
        m_startUpWidget->close();
    }
    releaseLogin();
    setSavePasswordOfAdded(m_request.savePassword);
    askForAnother(uin);
}

void CLoginPlugin::denayNewZylAccount()
{
    if (m_startUpWidget) {
        m_startUpWidget->setZYLEnabled(true);
        // The quit hid the screen and ended the sign-on: the user is leaving.
        Ptr<IZylApplication> const zylApplication = application();
        if (!zylApplication || !quitting::hasBegun(*zylApplication))
            m_startUpWidget->show();
    }
    releaseLogin();
}

// A password the server did not accept is told at the form's password
// field, where the user types it again; any other failure pops up.
void CLoginPlugin::tellLoginError(notification::CError const& a_error)
{
    // A hidden screen, as during a quit, has no field to point at, so even a refusal is then
    // posted like other errors.
    if (m_startUpWidget && m_startUpWidget->isVisible() && accountsPlugin()->isLoginRefusal(a_error)) {
        m_startUpWidget->showPasswordRefused();
        return;
    }
    defer::callback::_post_error(a_error);
}

// The screen is not shown again: adding did not hide it, and if the user closed it meanwhile it
// stays closed.
void CLoginPlugin::denayNewAccount()
{
    if (m_startUpWidget)
        m_startUpWidget->setZYLEnabled(true);
    releaseLogin();
}

// The yes to "add another" opens an empty form, not the saved login.
void CLoginPlugin::doLogin()
{
    login(false);
}

void CLoginPlugin::askForAnother(QString const& a_uin)
{
    // One text for the first account of a profile and for each one added.
    QString const text = tr("Добавлена учетная запись %1.\nДобавить еще одну?").arg(a_uin);
    Ptr<IZylApplication> const zylApplication = application();
    Ptr<IGuiCore> const gui = zylApplication ? zylApplication->guiCore() : Ptr<IGuiCore>();
    if (!gui)
        return;
    auto* popup = new CQuestionPopup(
        tr("ZYL"), text, gui, CPopupWindow::Center, QMessageBox::Yes | QMessageBox::No, true, true);
    // The answer comes later through this signal. A no is connected to nothing, so the login
    // simply ends there.
    ZYL_ASSERT(connect(popup, &CQuestionPopup::accepted, this, &CLoginPlugin::doLogin));
    popup->show();
}

Ptr<ILoginPlugin> gCreateLoginPlugin(Ptr<IPluginManager> const& a_manager, std::shared_ptr<ILoginSecretStore> a_store)
{
    return _new_ptr<ILoginPlugin>(new CLoginPlugin(a_manager, std::move(a_store)));
}

// Supplies the desktop's credential store with its default time limit; the overload above takes
// whatever store the caller gives.
Ptr<ILoginPlugin> gCreateLoginPlugin(Ptr<IZylCore> const& a_core)
{
    return gCreateLoginPlugin(a_core->pluginManager(), std::make_shared<CKeychainLoginStore>());
}
