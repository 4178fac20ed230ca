#include "accountsplugin.h"

#include "accountcontroller.h"
#include "contactlisterrors.h"
#include "profilereadahead.h"

#include <weftline/defer/defer_callbacks.h>
#include <weftline/logger/log.h>
#include <weftline/sequence/check_exception.h>
#include <zyl/kernel/iaccountfactory.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylaccountfactory.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/paths/safename.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>

#include <QDir>

namespace NAccountsPlugins {

namespace {

std::wstring loginText(QString const& a_text)
{
    return a_text.toStdWString();
}

// Gives 0 while the attempt waits, 1 once it succeeded and 2 once it failed; signOnLoaded needs it
// for a log line alone.
int loginAttemptState(Ptr<defer::defer_base> const& a_attempt)
{
    if (a_attempt->m_success)
        return 1;
    return a_attempt->m_error ? 2 : 0;
}

// Only a result still waiting takes the error, so a second failure, or one that follows a success,
// changes nothing.
void failLoginResult(Ptr<defer::defer_base> const& a_result, notification::CError const& a_error)
{
    if (!a_result->m_success && !a_result->m_error)
        a_result->error(a_error);
}

// Used as an errback, such a step runs without seeing the error; loginErrorStep is for those that
// need it.
defer::callback::_callback<void> loginStep(std::function<void()> a_step)
{
    return defer::callback::_callback<void>(std::move(a_step));
}

defer::callback::_callback<notification::CError> loginErrorStep(std::function<void(notification::CError)> a_step)
{
    return defer::callback::_callback<notification::CError>(std::move(a_step));
}

// What the login form's account panel set, the server and port among it.
void applySettings(Ptr<IAccount> const& a_account, AccountSettings const& a_settings)
{
    // Each setting keeps the caller's local flag, which later decides whether it may go into the
    // service copy.
    for (auto it = a_settings.cbegin(); it != a_settings.cend(); ++it)
        a_account->setSetting(it.key(), it.value().value, it.value().local);
}

} // namespace

Ptr<defer::defer_base> CAccountsPlugin::login(
    QString const& a_uin, IProtocol* a_protocol, QString const& a_password, AccountSettings const& a_settings)
{
    // Every attempt completes the result it handed out, whatever came
    // after it.
    Ptr<defer::defer_base> const result = _new_ptr(new defer::defer_base);
    m_loginResult = result;
    if (!a_protocol)
        throw new CCheckException(tr("Протокол не указан"));
    LOG_INFO << L"Зайти под учетной записью uin " << loginText(a_uin) << L" protocol "
             << loginText(a_protocol->signature());
    QString const uin = pluginManager()->normalizeAccountUin(a_uin, a_protocol);
    if (uin.isEmpty())
        throw new CCheckException(tr("\"%1\" не может быть именем в протоколе %2").arg(a_uin, a_protocol->name()));
    Network const network = a_protocol->network();
    QString const profile = findProfile(AccountBuddy { AccountUin(uin), network.text() });
    Ptr<defer::defer_base> left;
    Ptr<IZylAccount> const openedAhead = takeOpenedAhead(profile, &left);
    std::shared_ptr<CProfileReadAhead> ahead = takeReadAhead(profile);
    if (profile.isEmpty()) {
        LOG_INFO << L"Профиль не найден, создадим новый";
        createNewProfile(AccountUin(uin), a_protocol, a_password, a_settings, result);
        m_lastCreatedAccountUin = a_uin;
        return result;
    }
    LOG_INFO << L"Найден профиль " << loginText(profile);
    // The profile's files are read a step a turn; the sign-on waits for the
    // whole list, so that the server's list merges into all of it.
    LoginRequest request { uin, network, a_protocol, a_password, a_settings, result };
    Ptr<CAccountsPlugin> const self = _this_ptr(this);
    ProfileOpened opened = [self, request](Ptr<IZylAccount> const& a_zylAccount, ICheckException* a_error) {
        if (a_error) {
            failLoginResult(request.result, notification::CError(profileOpenError, a_error->message()));
            a_error->Delete();
            return;
        }
        try {
            self->signOnLoaded(a_zylAccount, request);
        } catch (ICheckException* a_refusal) {
            failLoginResult(request.result, notification::CError(profileOpenError, a_refusal->message()));
            a_refusal->Delete();
        }
    };
    if (openedAhead) {
        ControllerPtr const controller = m_zylAccountControllers.value(openedAhead);
        controller->claimLoad(openedCallback(openedAhead, controller, std::move(opened)));
        return result;
    }
    if (left) {
        // The profile opened ahead from files written since is gone some
        // turns later, or already; the profile is opened anew then.
        auto const reopen = [self, profile, ahead, opened, result] {
            try {
                self->openProfileInSteps(profile, ahead, opened);
            } catch (ICheckException* a_refusal) {
                failLoginResult(result, notification::CError(profileOpenError, a_refusal->message()));
                a_refusal->Delete();
            }
        };
        left->addCallback(loginStep(reopen));
        left->addErrback(loginStep(reopen));
        return result;
    }
    openProfileInSteps(profile, std::move(ahead), std::move(opened));
    return result;
}

void CAccountsPlugin::signOnLoaded(Ptr<IZylAccount> const& a_zylAccount, LoginRequest const& a_request)
{
    Ptr<IZylAccount> const zylAccount = a_zylAccount;
    Ptr<IAccount> account;
    for (Ptr<IIterator<IAccount>> it = zylAccount->accountsIterator(); it && it->isValid() && !account; it->next()) {
        Ptr<IAccount> const candidate = it->value();
        if (candidate->uin() == a_request.uin && candidate->network() == a_request.network)
            account = candidate;
    }
    // A profile whose damaged list was kept aside opens empty: the account
    // comes back, the rest with the service copy.
    ControllerPtr const controller = m_zylAccountControllers.value(zylAccount);
    if (!account && controller && controller->isLocalListKeptAside())
        account = attachNewAccount(zylAccount, AccountUin(a_request.uin), a_request.protocol);
    if (!account) {
        abandonZylAccount(zylAccount);
        throw new CCheckException(tr("Учетная запись не найдена в профиле"));
    }
    setMainAccountForZylAccount(zylAccount, account);
    AccountSettings const& settings = a_request.settings;
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        account->setSetting(it.key(), it.value().value, true);
    account->setPassword(a_request.password);
    for (auto it = settings.cbegin(); it != settings.cend(); ++it)
        account->setSetting(it.key(), it.value().value, it.value().local);
    account->enable(true);
    Ptr<defer::defer_base> const attempt = account->tryStatus(ContactStatus(ContactStatus::Invisible));
    LOG_DEBUG << L"login status " << loginAttemptState(attempt);
    Ptr<CAccountsPlugin> const self = _this_ptr(this);
    Ptr<IAccountManager> const manager = accountManager();
    Ptr<defer::defer_base> const result = a_request.result;
    attempt->addCallback(loginStep([manager, zylAccount] { manager->setActiveZylAccount(zylAccount); }));
    attempt->addCallback(loginStep([zylAccount] { zylAccount->connect(); }));
    attempt->addCallback(defer::doneIfWait(result));
    attempt->addErrback(loginStep([self, zylAccount] { self->loginFailed(zylAccount); }));
    // The Zyl account goes once its accounts have signed off, some turns
    // later: the failure is told then, so that a login at once after it
    // finds the profile free.
    attempt->addErrback(loginErrorStep([zylAccount, result](notification::CError const& a_error) {
        Ptr<defer::defer_base> const removed = zylAccount->remove();
        removed->addCallback(loginStep([result, a_error] { failLoginResult(result, a_error); }));
        removed->addErrback(loginStep([result, a_error] { failLoginResult(result, a_error); }));
    }));
}

void CAccountsPlugin::readProfileAhead(QString const& a_uin, IProtocol* a_protocol)
{
    m_readAhead.reset();
    takeOpenedAhead(QString());
    if (!a_protocol)
        return;
    QString const uin = pluginManager()->normalizeAccountUin(a_uin, a_protocol);
    if (uin.isEmpty())
        return;
    QString const profile = findProfile(AccountBuddy { AccountUin(uin), a_protocol->network().text() });
    if (profile.isEmpty() || accountManager()->findZylAccountById(profile))
        return;
    QString const folder = core()->zylStoragePath() + paths::safeName(profile) + QDir::separator();
    m_readAhead = std::make_shared<CProfileReadAhead>(profile, CZylAccountController::localFiles(folder));
    openProfileAhead(profile);
}

std::shared_ptr<CProfileReadAhead> CAccountsPlugin::takeReadAhead(QString const& a_profile)
{
    std::shared_ptr<CProfileReadAhead> ahead = std::move(m_readAhead);
    return ahead && ahead->profile() == a_profile ? ahead : nullptr;
}

void CAccountsPlugin::openProfileAhead(QString const& a_profile)
{
    Ptr<IZylAccount> const zylAccount = accountManager()->zylAccountFactory()->create(a_profile);
    LOG_INFO << L"the profile read ahead is opened ahead of the login: " << loginText(zylAccount->id());
    addSteppedController(zylAccount)->initAhead(m_readAhead);
    m_openedAhead = zylAccount;
}

Ptr<IZylAccount> CAccountsPlugin::takeOpenedAhead(QString const& a_profile, Ptr<defer::defer_base>* a_left)
{
    Ptr<IZylAccount> const opened = std::exchange(m_openedAhead, nullptr);
    if (!opened)
        return nullptr;
    ControllerPtr const controller = m_zylAccountControllers.value(opened);
    // Objects made from a file written since are made anew by a login of
    // their own, which reads what the file holds now.
    bool const asRead = m_readAhead && (!m_readAhead->isDone() || m_readAhead->isStillAsRead());
    if (controller && controller->isLoading() && opened->id() == a_profile && asRead)
        return opened;
    Ptr<defer::defer_base> const left = abandonZylAccount(opened);
    if (a_left)
        *a_left = left;
    return nullptr;
}

void CAccountsPlugin::autoLogin(QString const& a_uin, QString const& a_network)
{
    m_readAhead.reset();
    takeOpenedAhead(QString());
    AccountBuddy const buddy { AccountUin(a_uin), a_network };
    QString const refusal = tr("Автологин для учетной записи \"%1\" невозможен").arg(a_uin);
    QString const profile = findProfile(buddy);
    if (profile.isEmpty())
        throw new CCheckException(refusal);
    LOG_INFO << L"Найден профиль " << loginText(profile);
    Ptr<IZylAccount> const zylAccount = openProfile(profile);
    Ptr<IAccount> const account = zylAccount->account(buddy);
    if (!account) {
        abandonZylAccount(zylAccount);
        throw new CCheckException(refusal);
    }
    setMainAccountForZylAccount(zylAccount, account);
    accountManager()->setActiveZylAccount(zylAccount);
    zylAccount->connect();
}

Ptr<defer::defer_base> CAccountsPlugin::appendAccount(Ptr<IZylAccount> const& a_zylAccount, QString const& a_uin,
    IProtocol* a_protocol, QString const& a_password, AccountSettings const& a_settings)
{
    if (!a_protocol)
        throw new CCheckException(tr("Протокол не указан"));
    LOG_INFO << L"Пробуем добавить в зыл аккаунта " << loginText(a_zylAccount->id()) << L" аккаунт с uin "
             << loginText(a_uin) << L" для протокола " << loginText(a_protocol->name());
    QString const uin = pluginManager()->normalizeAccountUin(a_uin, a_protocol);
    Ptr<IAccountFactory> const factory = accountManager()->accountFactory();
    Ptr<IAccount> const account
        = factory->create(AccountUin(uin), Protocol(a_protocol->signature()), a_protocol->network(), a_zylAccount);
    // create can hand back an account that is already in the Zyl account. It is refused before
    // attach, so its settings and password stay untouched.
    if (account->isInZylAccount())
        throw new CCheckException(tr("Аккаунт \"%1\" уже существует").arg(a_uin));
    factory->attach(account);
    applySettings(account, a_settings);
    account->setPassword(a_password);
    Ptr<defer::defer_base> const attempt = account->tryStatus(ContactStatus(-1));
    Ptr<CAccountsPlugin> const self = _this_ptr(this);
    // The account is attached before it is tried, so a failed attempt has to take it out again.
    attempt->addCallback(loginStep([self, account] { self->acceptNewAccount(account); }));
    attempt->addErrback(loginStep([self, account] { self->denayNewAccount(account); }));
    return attempt;
}

void CAccountsPlugin::acceptNewAccount(Ptr<IAccount> const& a_account)
{
    LOG_INFO << L"Аккаунт " << loginText(a_account->id()) << L"добавлен успешно";
}

void CAccountsPlugin::denayNewAccount(Ptr<IAccount> const& a_account)
{
    LOG_INFO << L"Не удалось добавить аккаунт " << loginText(a_account->id());
    a_account->remove();
}

// Unlike appendAccount it does not test for an account already there, so it fits only where none
// can be: in a fresh profile or after a list was kept aside.
Ptr<IAccount> CAccountsPlugin::attachNewAccount(
    Ptr<IZylAccount> const& a_zylAccount, AccountUin const& a_uin, IProtocol* a_protocol) const
{
    Ptr<IAccountFactory> const factory = accountManager()->accountFactory();
    Ptr<IAccount> const account
        = factory->create(a_uin, Protocol(a_protocol->signature()), a_protocol->plugin()->network(), a_zylAccount);
    factory->attach(account);
    return account;
}

void CAccountsPlugin::createNewProfile(AccountUin const& a_uin, IProtocol* a_protocol, QString const& a_password,
    AccountSettings const& a_settings, Ptr<defer::defer_base> const& a_result)
{
    Ptr<IZylAccount> const zylAccount = accountManager()->zylAccountFactory()->create(findNextProfile());
    Ptr<IAccount> const account = attachNewAccount(zylAccount, a_uin, a_protocol);
    applySettings(account, a_settings);
    account->setPassword(a_password);
    Ptr<CAccountsPlugin> const self = _this_ptr(this);
    // Completion and clean-up hang on the login's result rather than on the attempt, and are added
    // before tryStatus, so that an attempt ending at once finds them in place.
    a_result->addErrback(loginStep([self, zylAccount] { self->callbackCreateNewProfileFailed(zylAccount); }));
    a_result->addCallback(
        loginStep([self, zylAccount, account] { self->callbackCreateNewProfileSuccess(zylAccount, account); }));
    // The login's caller tells its error, as for a profile found.
    Ptr<defer::defer_base> const attempt = account->tryStatus(ContactStatus(-1));
    attempt->addCallback(defer::doneIfWait(a_result));
    attempt->addErrback(
        loginErrorStep([a_result](notification::CError const& a_error) { failLoginResult(a_result, a_error); }));
}

void CAccountsPlugin::callbackCreateNewProfileSuccess(
    Ptr<IZylAccount> const& a_zylAccount, Ptr<IAccount> const& a_account)
{
    LOG_INFO << L"Успешно завершено создание нового профиля для зыл аккаунта" << loginText(a_zylAccount->id());
    // The controller comes first because setMainAccountForZylAccount asserts that one is
    // registered. It is told to skip the local file, as the profile is new.
    createZylAccountController(a_zylAccount, true);
    setMainAccountForZylAccount(a_zylAccount, a_account);
    accountManager()->setActiveZylAccount(a_zylAccount);
    a_zylAccount->connect();
}

void CAccountsPlugin::callbackCreateNewProfileFailed(Ptr<IZylAccount> const& a_zylAccount)
{
    LOG_INFO << L"Не удалось создать новый профиль для зыл аккаунта " << loginText(a_zylAccount->id());
    // The path is taken while the Zyl account is still whole, since the folder is deleted only
    // after remove.
    QString const folder = a_zylAccount->storagePath();
    a_zylAccount->remove();
    removeProfileFolder(folder);
    if (ControllerPtr const controller = m_zylAccountControllers.take(a_zylAccount))
        controller->stop(false);
}

// Leaves the Zyl account itself to the caller, which removes it next. It also works when no main
// account or controller was registered yet.
void CAccountsPlugin::loginFailed(Ptr<IZylAccount> const& a_zylAccount)
{
    m_mainAccounts.remove(a_zylAccount);
    if (ControllerPtr const controller = m_zylAccountControllers.take(a_zylAccount))
        controller->stop(false);
}

// The profile's folder name serves as the Zyl account's id, so a known id means that the profile
// is open already.
void CAccountsPlugin::refuseOpenProfile(QString const& a_profile) const
{
    if (accountManager()->findZylAccountById(a_profile))
        throw new CCheckException(tr("Профиль \"%1\" уже используется").arg(a_profile));
}

Ptr<IZylAccount> CAccountsPlugin::openProfile(QString const& a_profile)
{
    refuseOpenProfile(a_profile);
    Ptr<IZylAccount> const zylAccount = accountManager()->zylAccountFactory()->create(a_profile);
    // The Zyl account exists before its list is read; a failed read must not leave it behind, and
    // the error goes on to the caller unchanged.
    try {
        createZylAccountController(zylAccount, false);
    } catch (...) {
        abandonZylAccount(zylAccount);
        throw;
    }
    return zylAccount;
}

void CAccountsPlugin::openProfileInSteps(
    QString const& a_profile, std::shared_ptr<CProfileReadAhead> a_ahead, ProfileOpened a_opened)
{
    refuseOpenProfile(a_profile);
    Ptr<IZylAccount> const zylAccount = accountManager()->zylAccountFactory()->create(a_profile);
    ControllerPtr const controller = addSteppedController(zylAccount);
    controller->initInSteps(openedCallback(zylAccount, controller, std::move(a_opened)), std::move(a_ahead));
}

CAccountsPlugin::ControllerPtr CAccountsPlugin::addSteppedController(Ptr<IZylAccount> const& a_zylAccount)
{
    LOG_INFO << L"Создать контролер зыл аккаунта " << loginText(a_zylAccount->id());
    ControllerPtr const controller
        = std::make_shared<CZylAccountController>(_this_ptr<IAccountsPlugin>(this), a_zylAccount, m_environment.cipher);
    m_zylAccountControllers.insert(a_zylAccount, controller);
    return controller;
}

std::function<void(ICheckException* a_error)> CAccountsPlugin::openedCallback(
    Ptr<IZylAccount> const& a_zylAccount, ControllerPtr const& a_controller, ProfileOpened a_opened)
{
    Ptr<CAccountsPlugin> const self = _this_ptr(this);
    std::weak_ptr<CZylAccountController> const opened = a_controller;
    return [self, zylAccount = a_zylAccount, opened, a_opened](ICheckException* a_error) {
        // A controller stopped amid the read is already forgotten.
        bool const current = self->m_zylAccountControllers.value(zylAccount) == opened.lock();
        if (a_error && current)
            self->abandonZylAccount(zylAccount);
        a_opened(zylAccount, a_error);
    };
}

Ptr<defer::defer_base> CAccountsPlugin::abandonZylAccount(Ptr<IZylAccount> const& a_zylAccount)
{
    LOG_INFO << L"Отказаться от зыл аккаунта " << loginText(a_zylAccount->id());
    loginFailed(a_zylAccount);
    return a_zylAccount->remove();
}

void CAccountsPlugin::setMainAccountForZylAccount(Ptr<IZylAccount> const& a_zylAccount, Ptr<IAccount> const& a_account)
{
    LOG_INFO << L"Установить в зыщ аккаунте " << loginText(a_zylAccount->id()) << L" главным аккаунтом "
             << loginText(a_account->id());
    // A main account is set once per Zyl account; only after loginFailed has cleared the entry may
    // another follow.
    ZYL_ASSERT(!m_mainAccounts.contains(a_zylAccount));
    ZYL_ASSERT(m_zylAccountControllers.contains(a_zylAccount));
    ZYL_ASSERT(a_zylAccount == a_account->zylAccount());
    m_mainAccounts.insert(a_zylAccount, a_account);
    m_zylAccountControllers.value(a_zylAccount)->setMainAccount(a_account);
}

} // namespace NAccountsPlugins
