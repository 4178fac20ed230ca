// The server controller's connection to the service: the start cycle with
// its attempts, the search for the identity that holds the main account,
// the load of the service copy of the contact list, and the shutdown.
#include "zylservercontroller.h"

#include "accountcontroller.h"
#include "synclog.h"

#include <weftline/application/time_seam.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/plugins/izylserverplugin.h>
#include <zyl/plugins/zylservererrors.h>

#include <stdexcept>

namespace NAccountsPlugins {

namespace {

// Lets a chain go on as if the failed step had succeeded. It follows disconnects, and in stop()
// also the wait for the start result, where either outcome leads to the same next step.
void ignoreServerError(sequence::exception const&) { }

} // namespace

CZylServerController::CZylServerController(std::shared_ptr<CZylAccountController> const& a_controller)
    : CopyLogger(a_controller.get())
    , m_parent(a_controller)
{
    tags()->set_tag(L"object", L"server-controller");
    LOG_TRACE << L"[CONSTUCTOR] ";
    // Single shot: an attempt is repeated because its failure calls reconnect(), not because the
    // timer ticks on.
    m_reconnectTimer.setSingleShot(true);
    ZYL_ASSERT(connect(&m_reconnectTimer, SIGNAL(timeout()), this, SLOT(recconectTimer())));
}

CZylServerController::~CZylServerController()
{
    LOG_TRACE << L"[DESTUCTOR] ";
}

std::shared_ptr<CZylAccountController> CZylServerController::parent() const
{
    // Only a weak reference is held, so this object does not keep the account controller alive.
    // Chain steps can outlive it; the throw then fails the step, and the chain's catch handles it.
    std::shared_ptr<CZylAccountController> const controller = m_parent.lock();
    if (!controller)
        throw new std::logic_error("parent controller not found");
    return controller;
}

Ptr<IZylServerPlugin> CZylServerController::zylServer() const
{
    Ptr<IZylServerPlugin> const server = parent()->zylServer();
    if (!server)
        throw new std::logic_error("zyl server plugin not found");
    return server;
}

Ptr<IZylAccount> CZylServerController::zylAccount() const
{
    return parent()->zylAccount();
}

Ptr<IAccount> CZylServerController::mainAccount() const
{
    return parent()->mainAccount();
}

QSet<Ptr<IAccount>> CZylServerController::allAccounts() const
{
    return parent()->loginAccounts();
}

QSet<Ptr<IAccount>> CZylServerController::accountForAuthorize() const
{
    // Connection state is read afresh in each search round. An account that is offline now is
    // skipped but stays in m_currentAccountInIdentity, so a later round may still use it.
    QSet<Ptr<IAccount>> connected;
    for (Ptr<IAccount> const& account : m_currentAccountInIdentity) {
        if (account->IsConnected())
            connected.insert(account);
    }
    return connected;
}

sequence::deferred_result<json::CTextSource> CZylServerController::roaster() const
{
    return parent()->roster();
}

QString CZylServerController::roasterKey() const
{
    return parent()->contactListSettingKey();
}

CZylAccountSerailizator::SectionStep CZylServerController::roasterSectionStep(int a_section) const
{
    LOG_DEBUG << L"Сверить часть ростера: " << a_section;
    return parent()->applayRosterChange(a_section);
}

void CZylServerController::setRoasterVersion(int a_version)
{
    m_roasterVersion = a_version;
    parent()->setLastServerVerstion(a_version);
}

QSet<Ptr<IAccount>> CZylServerController::newAccounts() const
{
    return parent()->newAccounts();
}

QSet<AccountBuddy> CZylServerController::removedAccounts() const
{
    return parent()->m_removedAccounts;
}

void CZylServerController::clearRemovedAccounts()
{
    parent()->m_removedAccounts.clear();
}

void CZylServerController::addRemovedAccounts(QSet<AccountBuddy> const& a_accounts)
{
    parent()->m_removedAccounts.unite(a_accounts);
}

void CZylServerController::setMergingAccount(Ptr<IAccount> const& a_account)
{
    parent()->setMergingAccount(a_account);
}

void CZylServerController::unsetMergingAccount()
{
    parent()->setMergingAccount(Ptr<IAccount>());
}

sequence::deferred_result<void> CZylServerController::start()
{
    LOG_INFO << L"Запрос на подключение к серверу";
    // Must come first: it replaces m_startResult, and the copy returned below has to belong to
    // this cycle. Failed attempts leave that result open, as they are retried; endStart()
    // completes it, and closing fails it.
    endReady();
    m_isStarting = true;
    listenForLostLogin();
    sequence::deferred_result<void> const result = m_startResult;
    recconectTimer();
    return result;
}

void CZylServerController::listenForLostLogin()
{
    // Asks the parent directly because zylServer() throws on null, which would break start()
    // itself. A missing plugin instead fails the attempt, which is then retried.
    Ptr<IZylServerPlugin> const server = parent()->zylServer();
    QObject* const source = server ? server->getQObject() : nullptr;
    // A service client without the signal, as a test's null one, has no
    // login to lose.
    if (source && source->metaObject()->indexOfSignal("loginLost(ZylAccountPtr)") >= 0)
        connect(source, SIGNAL(loginLost(ZylAccountPtr)), this, SLOT(onLoginLost(ZylAccountPtr)), Qt::UniqueConnection);
}

void CZylServerController::onLoginLost(ZylAccountPtr a_account)
{
    // While a start cycle runs m_isReady is false, so the signal is ignored then and the running
    // cycle goes on.
    if (a_account != zylAccount() || !m_isReady)
        return;
    LOG_INFO << L"The service lost the login: connect and log in again";
    processError();
}

void CZylServerController::recconectTimer()
{
    LOG_INFO << L"Recconnect timer";
    // Returning without a new plan is enough: if the running attempt fails, its catch step plans
    // the next one.
    if (m_attemptRunning) {
        LOG_TRACE << L"Предыдущая попытка подключения еще не завершена";
        return;
    }
    ZYL_ASSERT(m_isStarting);
    m_attemptRunning = true;
    std::shared_ptr<CZylServerController> const me = self();
    // The first failed step skips the rest up to the catch, and finalize_ clears the running flag
    // on either outcome. The identity is read again here because the search ends without passing
    // on the one it found.
    sequence::new_started()
        .dtry_([me] { return me->connectAndLoad(); })
        .dtry_([me] { return me->zylServer()->getIdentity(me->zylAccount()); })
        .try_([me](QSet<AccountBuddy> const& a_identity) { me->parent()->syncLocalIdentity(a_identity); })
        .dtry_([me] { return me->loadContactList(); })
        .try_([me] { me->endStart(); })
        .catch_([me](sequence::exception const& a_error) { me->catchConnectAndLoadException(a_error); })
        .finalize_([me] { me->endAttempt(); });
}

void CZylServerController::endAttempt()
{
    m_attemptRunning = false;
}

void CZylServerController::reconnect()
{
    // A missing plugin is tolerated so that the timer below is still started and the cycle does
    // not stall.
    if (Ptr<IZylServerPlugin> const server = parent()->zylServer())
        server->disconnect(zylAccount());
    if (m_reconnectTimer.isActive()) {
        LOG_TRACE << L"Попытка подключения уже запланирована, перенесем ее";
    }
    // Starting an active timer restarts it, so there is one planned attempt at most. A call 3 s
    // into a 5 s wait moves the attempt to 5 s from that call.
    m_reconnectTimer.start(timeSeam::scaled(kServerRetryDelay));
}

sequence::deferred_result<void> CZylServerController::connectAndLoad()
{
    LOG_INFO << L"Начать попытку подключиться под интересующим нас аккаунтом";
    // Each attempt begins with the full set of login accounts, because the search of the previous
    // one may have narrowed it.
    m_currentAccountInIdentity = allAccounts();
    LOG_TRACE << L"current accounts: " << accountsLog(m_currentAccountInIdentity);
    std::shared_ptr<CZylServerController> const me = self();
    return sequence::new_started().dtry_([me] { return me->connectAndLoadForCurrentAccounts(); });
}

sequence::deferred_result<void> CZylServerController::connectAndLoadForCurrentAccounts()
{
    LOG_TRACE << L"Search identity step";
    checkClosing();
    // Nobody connected means no way to log in. Throwing hands the case to the usual retry, by
    // which time accounts may have come online.
    QSet<Ptr<IAccount>> const accounts = accountForAuthorize();
    if (accounts.isEmpty()) {
        LOG_INFO << L"В данный момент нет доступных для авторизации аккаунтов, который могут быть в identity";
        LOG_TRACE << L"Считаем это ошибкой подключения";
        throw new std::logic_error("no accounts for authorize");
    }
    LOG_INFO << L"Пробуем авторизоваться с аккаунтами " << accountsLog(accounts);
    std::shared_ptr<CZylServerController> const me = self();
    return sequence::new_started()
        .dtry_([me] { return me->zylServer()->connect(me->zylAccount()); })
        .dtry_([me, accounts] { return me->zylServer()->login(me->zylAccount(), accounts); })
        .dtry_([me] { return me->zylServer()->getIdentity(me->zylAccount()); })
        .dtry_([me](QSet<AccountBuddy> const& a_identity) { return me->checkIdenityAndContinueConnect(a_identity); });
}

sequence::deferred_result<void> CZylServerController::checkIdenityAndContinueConnect(
    QSet<AccountBuddy> const& a_identity)
{
    if (a_identity.isEmpty())
        throw new std::logic_error("identity is empty");
    // Without a main account no identity can match, so the search goes on until no connected
    // candidate is left and the attempt fails.
    Ptr<IAccount> const main = mainAccount();
    std::wstring const mainId = main ? main->id().toStdWString() : std::wstring();
    if (main && a_identity.contains(main->abuddy())) {
        LOG_INFO << L"Identity " << identityLog(a_identity) << L" contain " << mainId
                 << L". Значит мы получили искому identity.";
        return sequence::makeResult();
    }
    LOG_INFO << L"Identity " << identityLog(a_identity) << L" not contain " << mainId
             << L". Значит продолжи поиск identity.";
    // The accounts of a wrong identity would lead back to it, so they leave the candidates. With
    // candidates A, B, C, main account C and a received identity of A and B, only C is left for
    // the next login.
    QSet<Ptr<IAccount>> others;
    for (Ptr<IAccount> const& account : m_currentAccountInIdentity) {
        if (!a_identity.contains(account->abuddy()))
            others.insert(account);
    }
    m_currentAccountInIdentity = others;
    std::shared_ptr<CZylServerController> const me = self();
    // The next round connects and logs in anew, so the login to the wrong identity is dropped
    // first. The catch covers just this disconnect; errors of the next round still fail the
    // attempt.
    return sequence::new_started()
        .dtry_([me] { return me->zylServer()->disconnect(me->zylAccount()); })
        .catch_(&ignoreServerError)
        .dtry_([me] { return me->connectAndLoadForCurrentAccounts(); });
}

sequence::deferred_result<void> CZylServerController::loadContactList()
{
    std::shared_ptr<CZylServerController> const me = self();
    QString const key = roasterKey();
    return sequence::new_started()
        .dtry_([me, key] { return me->zylServer()->getSetting(me->zylAccount(), key); })
        .dtry_([me](QPair<int, QString> const& a_setting) { return me->receiveRoasterSetting(a_setting); })
        .catch_([me](sequence::exception const& a_error) { me->catchGetRoasterSettingError(a_error); });
}

sequence::deferred_result<void> CZylServerController::receiveRoasterSetting(QPair<int, QString> const& a_setting)
{
    LOG_INFO << L"Получили с сервера контакт лист версии " << a_setting.first;
    std::shared_ptr<CZylServerController> const me = self();
    // A newer answer that came meanwhile is the one the sync ended on.
    return sequence::new_started()
        .dtry_([me, a_setting] { return me->parent()->syncLocalContactList(a_setting.first, a_setting.second); })
        .try_([me](int a_version) { me->setRoasterVersion(a_version); });
}

void CZylServerController::catchGetRoasterSettingError(sequence::exception const& a_error)
{
    // A missing setting is the normal case of a service that has no list yet: it is merged as an
    // empty text with version 0. Other errors are passed on and fail the attempt, so that a failed
    // read is not taken for an empty list.
    if (!dynamic_cast<NZylServer::SettingNotFoundError const*>(a_error.get()))
        throw a_error;
    LOG_INFO << L"Контакт лист на сервере отсутсвует";
    parent()->syncLocalContactList(0, QString());
    setRoasterVersion(0);
}

void CZylServerController::catchConnectAndLoadException(sequence::exception const& a_error)
{
    LOG_INFO << L"Connect and load error: " << errorLog(a_error);
    // endReady() may have failed the result already when the cycle began after stop(), hence the
    // check that it is still open.
    if (m_isClosing && !m_startResult.is_complited()) {
        // Nobody else settles the cycle's result once the attempts stop.
        m_startResult.toException(sequence::exception(new std::logic_error("closing")));
    }
    // When closing, this throw skips reconnect() and so ends the retries; the chain's finalize
    // step still clears the running flag.
    checkClosing();
    reconnect();
}

void CZylServerController::endStart()
{
    LOG_INFO << L"Подключение заверешно";
    ZYL_ASSERT(m_isStarting);
    ZYL_ASSERT(!m_isReady);
    // Both flags change before the result completes, because the completion releases the planning
    // steps on m_syncChain and these do nothing unless m_isReady is set.
    m_isStarting = false;
    m_isReady = true;
    m_startResult.toResult();
}

void CZylServerController::endReady()
{
    m_isReady = false;
    if (m_identitySyncTimer)
        killTimer(m_identitySyncTimer);
    if (m_roasterSyncTimer)
        killTimer(m_roasterSyncTimer);
    m_identitySyncTimer = 0;
    m_roasterSyncTimer = 0;
    // -1 means that no version is known in this cycle, unlike 0, which stands for a service
    // without a stored list.
    m_roasterVersion = -1;
    // A fresh result opens a new cycle; whoever holds the old one keeps it. When closing it fails
    // at once, so a start() after stop() gets an error instead of waiting forever.
    m_startResult = sequence::deferred_result_controller<void>();
    if (m_isClosing)
        m_startResult.toException(sequence::exception(new std::logic_error("closing")));
    std::shared_ptr<CZylServerController> const me = self();
    // The new chain hangs on the start result: once the cycle succeeds, both syncs are planned,
    // which picks up changes made while not ready. If it fails, the steps are skipped. Passes
    // still queued on the old chain do not hold up the new one.
    m_syncChain = sequence::node<void, void>(m_startResult).try_([me] { me->planSyncIdentity(); }).try_([me] {
        me->planSyncRoaster();
    });
}

void CZylServerController::processError()
{
    LOG_TRACE << L"Отреагировать на ошибку";
    // A late error of a sync pass can arrive after a lost login has already begun a new cycle.
    // Starting over again would discard that cycle's result.
    if (m_isStarting) {
        LOG_TRACE << L"Подключение уже идет, оставим его";
        return;
    }
    endReady();
    // recconectTimer() asserts this flag, so it is set before an attempt is planned. Closing
    // throws before the reconnect, so no attempt is planned then.
    m_isStarting = true;
    checkClosing();
    parent()->resetServerRoster();
    reconnect();
}

void CZylServerController::checkReady() const
{
    if (m_isReady)
        return;
    LOG_ERROR << L"ЗЫЛ сервер не готов к синхронизации identity";
    throw new std::logic_error("zyl server not ready");
}

// Stopping is cooperative: steps call this before new work, and the throw ends their chain. A
// request already sent to the service is not cut short.
void CZylServerController::checkClosing() const
{
    if (!m_isClosing)
        return;
    LOG_INFO << L"Дана команда на выход";
    throw new std::logic_error("closing");
}

sequence::deferred_result<void> CZylServerController::stop()
{
    LOG_TRACE << L"stop()";
    bool const wasStarting = m_isStarting;
    m_isClosing = true;
    std::shared_ptr<CZylServerController> const me = self();
    // The disconnect waits for the sync passes already queued and runs whether they succeeded or
    // failed; endReady() then drops any timers they left.
    if (m_isReady) {
        LOG_INFO << L"Мы в данным момент подключены. Отключимся и сообщим об этом";
        return m_syncChain.finalize_([me] { me->zylServer()->disconnect(me->zylAccount()); })
            .catch_(&ignoreServerError)
            .try_([me] { me->endReady(); });
    }
    // With no cycle ready or running there is nothing to wait for or to disconnect.
    if (!wasStarting)
        return sequence::makeResult();
    LOG_INFO << L"Ожидаем подключение. Поставим флаг прерывания подключения";
    // An attempt may still be waiting on its timer. If it is due in 3 s, it starts then, meets
    // checkClosing() and fails the start result, which releases this chain. An attempt already
    // past that check may still succeed, so the disconnect follows either outcome.
    return sequence::node<void, void>(m_startResult)
        .catch_(&ignoreServerError)
        .dtry_([me] { return me->zylServer()->disconnect(me->zylAccount()); })
        .catch_(&ignoreServerError)
        .try_([me] { me->endReady(); });
}

} // namespace NAccountsPlugins
