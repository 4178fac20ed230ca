// The server controller's synchronisation while ready: the identity sync
// (deletions, the contact-list store, the joins of new accounts through
// their own connections) and the contact-list sync, each planned after the
// last change and run one after the other on the sync chain.
#include "zylservercontroller.h"

#include "accountcontroller.h"
#include "synclog.h"

#include <weftline/application/time_seam.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/izylserverconnection.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/plugins/izylserverplugin.h>
#include <zyl/plugins/zylservererrors.h>

#include <QTimerEvent>

namespace NAccountsPlugins {

namespace {

// Deleting an account that the identity does not hold counts as done. This also makes it harmless
// to repeat a batch of which a part was deleted before an error.
void skipAddressNotInIdentity(sequence::exception const& a_error)
{
    if (!dynamic_cast<NZylServer::AccountNotFoundIdentityError const*>(a_error.get()))
        throw a_error;
}

// The join failures that put an account off for the rest of the pass.
bool putsAccountOff(sequence::exception const& a_error)
{
    // These concern one account, so the other joins can go on. An error type not listed here ends
    // the whole pass and, through processError(), restarts the connection.
    std::exception const* const error = a_error.get();
    return dynamic_cast<NZylServer::ChatbackAuthorizeNotSupportError const*>(error)
        || dynamic_cast<NZylServer::ChatbackAuthorizeTimeoutError const*>(error)
        || dynamic_cast<NZylServer::InvalidCookieError const*>(error) || dynamic_cast<accountOffline const*>(error);
}

} // namespace

void CZylServerController::identityChange()
{
    // A change made while not ready needs no note here: the new and removed accounts stay with the
    // account controller, and the end of the start cycle plans both syncs.
    if (m_isReady)
        planSyncIdentity();
}

void CZylServerController::roasterChange()
{
    if (m_isReady)
        planSyncRoaster();
}

bool CZylServerController::needSyncIdentity() const
{
    // Locks the weak reference itself because parent() throws when the controller is gone. Here
    // that simply means nothing to sync.
    std::shared_ptr<CZylAccountController> const controller = m_parent.lock();
    return controller && (!controller->newAccounts().isEmpty() || !controller->m_removedAccounts.isEmpty());
}

void CZylServerController::planSyncIdentity()
{
    if (!needSyncIdentity()) {
        LOG_INFO << L"Синхронизация identity на сервере не нужна не нужна";
        return;
    }
    if (!m_isReady) {
        LOG_INFO << L"Не готово соедиенние. Планировать синхронизацию identity не нужно";
        return;
    }
    LOG_INFO << L"Запланируем синхронизацию idenity на сервере";
    // Replacing the timer puts the sync off with each further change: with changes at 0 s and 20 s
    // and a delay of 30 s, it runs once, at 50 s.
    if (m_identitySyncTimer)
        killTimer(m_identitySyncTimer);
    m_identitySyncTimer = startTimer(timeSeam::scaled(kIdentitySyncDelay));
}

void CZylServerController::planSyncRoaster()
{
    // Unlike the identity, the list is not checked for changes here; the pass compares it section
    // by section and sends nothing if it is the same.
    if (!m_isReady) {
        LOG_INFO << L"Не готово соедиенние. Планировать синхронизацию ростера не нужно";
        return;
    }
    LOG_INFO << L"Заплонируем синхронизацию ростера на сервере";
    if (m_roasterSyncTimer)
        killTimer(m_roasterSyncTimer);
    m_roasterSyncTimer = startTimer(timeSeam::scaled(kRoasterSyncDelay));
}

void CZylServerController::timerEvent(QTimerEvent* a_event)
{
    // QObject timers repeat until killed, so each is killed on its first tick. Its id is zeroed
    // before the handler runs, so that a plan made from there is not overwritten.
    int const id = a_event->timerId();
    if (m_identitySyncTimer && id == m_identitySyncTimer) {
        killTimer(m_identitySyncTimer);
        m_identitySyncTimer = 0;
        identitySyncTimer();
    }
    if (m_roasterSyncTimer && id == m_roasterSyncTimer) {
        killTimer(m_roasterSyncTimer);
        m_roasterSyncTimer = 0;
        roasterSyncTimer();
    }
}

void CZylServerController::identitySyncTimer()
{
    // The need may have gone during the delay, for example when a new account was merged
    // meanwhile.
    if (!needSyncIdentity())
        return;
    std::shared_ptr<CZylServerController> const me = self();
    // Appending to the chain keeps passes from overlapping: if the list timer fires while a join
    // is under way, that pass starts after this one has ended.
    m_syncChain = m_syncChain.dtry_([me] { return me->syncIdentity(); });
}

void CZylServerController::roasterSyncTimer()
{
    std::shared_ptr<CZylServerController> const me = self();
    m_syncChain = m_syncChain.dtry_([me] { return me->syncRoaster(); });
}

sequence::deferred_result<void> CZylServerController::syncIdentity()
{
    LOG_INFO << L"Синхронизация серверного identity";
    // Thrown before the chain below exists, so this pass's catch step does not see it. The error
    // fails m_syncChain instead, the passes queued behind are skipped, and no reconnect is
    // planned.
    checkClosing();
    std::shared_ptr<CZylServerController> const me = self();
    // A failed step skips the later ones, so no account is joined unless the deletions and the
    // list store went through. The last step plans another pass if accounts are still waiting;
    // after an error the controller is no longer ready and it does nothing.
    return sequence::new_started()
        .try_([me] { me->checkReady(); })
        .dtry_([me] { return me->removeAccountsFromIdentity(); })
        .dtry_([me] { return me->saveRoaster(); })
        .dtry_([me] { return me->addAccountsToIdenity(); })
        .catch_([me](sequence::exception const& a_error) { me->catchSyncIdentityError(a_error); })
        .finalize_([me] { me->planSyncIdentity(); });
}

sequence::deferred_result<void> CZylServerController::removeAccountsFromIdentity()
{
    LOG_INFO << L"Удалить из idnetity аккаунты ";
    ZYL_ASSERT(m_isReady);
    checkClosing();
    LOG_TRACE << L"Заберем все удаляемые аккаунты";
    // The queue is emptied before the first request, so accounts removed during the pass gather
    // for the next one and are not lost.
    QSet<AccountBuddy> const batch = removedAccounts();
    clearRemovedAccounts();
    std::shared_ptr<CZylServerController> const me = self();
    sequence::node<void, void> chain = sequence::new_started();
    for (AccountBuddy const& buddy : batch) {
        LOG_TRACE << L"Ставим в очередь удаление аккаунта " << buddy;
        // The catch passes other errors on, which skips the remaining deletions. If the second of
        // three fails, the third is not sent.
        chain = chain.dtry_([me, buddy] { return me->zylServer()->delAccount(me->zylAccount(), buddy); })
                    .catch_(&skipAddressNotInIdentity);
    }
    return chain.catch_(
        [me, batch](sequence::exception const& a_error) { me->catchRemoveAccountsFromIdentityError(a_error, batch); });
}

void CZylServerController::catchRemoveAccountsFromIdentityError(
    sequence::exception const& a_error, QSet<AccountBuddy> const& a_batch)
{
    LOG_INFO << L"При удалении аккаунтов " << identityLog(a_batch) << L" из identity получили ошибку: "
             << errorLog(a_error);
    LOG_TRACE << L"Вернем все аккаунты в очередь удаления";
    // The whole batch goes back, including accounts already deleted; their repeated deletion is
    // skipped as not found. Being a set, the queue takes accounts queued meanwhile without
    // duplicates.
    addRemovedAccounts(a_batch);
    LOG_TRACE << L"Бросим ошибку дальше";
    throw a_error;
}

sequence::deferred_result<void> CZylServerController::saveRoaster()
{
    LOG_INFO << L"Сохранить контакт листа на сервер";
    // Called outside any chain of its own: in the identity pass the throw reaches that pass's
    // catch step, while from syncRoaster() it goes straight to m_syncChain.
    checkClosing();
    std::shared_ptr<CZylAccountController> const controller = parent();
    // The copy sent holds only whole states, as a save does.
    controller->zylAccount()->finishSlicedWork();
    controller->dropRosterSectionStep();
    // The change count is read before the walk begins, so that edits made during it are not
    // counted as stored. The flag is shared because the walk spreads over many steps.
    return compareRoasterFrom(0, std::make_shared<bool>(false), controller->listChanges());
}

// At a large list each section of the walk, and each slice of a long one,
// fills a good share of a turn of the GUI thread: the chain runs one a turn.
sequence::deferred_result<void> CZylServerController::compareRoasterFrom(
    int a_section, std::shared_ptr<bool> const& a_changed, quint64 a_listChanges)
{
    std::shared_ptr<CZylServerController> const me = self();
    return sequence::new_started().dtry_([me, a_section, a_changed, a_listChanges] {
        CZylAccountSerailizator::SectionStep const step = me->roasterSectionStep(a_section);
        *a_changed = step.changed || *a_changed;
        // A section that is not done is asked again. If section 2 answers not done, not done,
        // done, it is called three times before section 3. The flag stays set once any step
        // reported a change.
        int const next = step.done ? a_section + 1 : a_section;
        if (next < CZylAccountSerailizator::kSaveSections)
            return me->compareRoasterFrom(next, a_changed, a_listChanges);
        return me->sendRoaster(*a_changed, a_listChanges);
    });
}

// The copy goes out as the list was when its walk began: the changes up to
// then are the service's once it is stored.
sequence::deferred_result<void> CZylServerController::sendRoaster(bool a_changed, quint64 a_listChanges)
{
    checkClosing();
    // The service already has this state, so only the count is recorded. No further sync is
    // planned on this path, which is what ends the repetition begun after a store.
    if (!a_changed) {
        LOG_INFO << L"Отправки на сервер контакт лсита не требуется";
        parent()->setListStoredAt(a_listChanges);
        return sequence::makeResult();
    }
    // Version and key are fixed before the text is awaited. endReady() may reset m_roasterVersion
    // to -1 meanwhile, and the store must name the version this copy was based on.
    int const version = m_roasterVersion;
    QString const key = roasterKey();
    sequence::deferred_result<json::CTextSource> const text = roaster();
    std::shared_ptr<CZylServerController> const me = self();
    // After a store another comparison is planned to catch edits made during the walk or the
    // sending. If the count was 7 at the start and is 9 now, 7 is recorded and the next pass finds
    // the rest.
    return sequence::new_started()
        .dtry_([text] { return text; })
        .dtry_([me, key, version](json::CTextSource const& a_text) {
            // The connection may have been lost while the text was prepared; a store must not go
            // out in the middle of a new start cycle.
            me->checkReady();
            return me->zylServer()->setSettingText(me->zylAccount(), key, version, a_text);
        })
        .try_([me, a_listChanges](int a_stored) {
            me->setRoasterVersion(a_stored);
            me->parent()->setListStoredAt(a_listChanges);
        })
        .finalize_([me] { me->planSyncRoaster(); });
}

sequence::deferred_result<void> CZylServerController::syncRoaster()
{
    // A store that fails inside its chain is handled here by reconnecting. Called from the
    // identity pass, saveRoaster() leaves its errors to that pass, so one failure is not handled
    // twice.
    std::shared_ptr<CZylServerController> const me = self();
    return sequence::node<void, void>(saveRoaster()).catch_([me](sequence::exception const& a_error) {
        me->catchSyncRoasterError(a_error);
    });
}

sequence::deferred_result<void> CZylServerController::addAccountsToIdenity()
{
    LOG_INFO << L"Начать добавление аккаунтов в серверны identity";
    std::shared_ptr<CZylServerController> const me = self();
    // The accounts put off are forgotten on success and failure alike, so the next pass tries them
    // again.
    return sequence::new_started().dtry_([me] { return me->addAccountToIdentityStep(); }).finalize_([me] {
        me->m_badAccounts.clear();
    });
}

sequence::deferred_result<void> CZylServerController::addAccountToIdentityStep()
{
    LOG_TRACE << L"Следующий шаг объединения аккаунтов";
    // The step repeats until no candidate is left. With A offline and B online, A is put off, B
    // joins and the next call finds nobody. A is still new, so another pass is planned.
    Ptr<IAccount> const account = nextNewGoodAccount();
    if (!account) {
        LOG_INFO << L"Аккаунтов новых на добавление нету. Закончим цикл";
        return sequence::makeResult();
    }
    LOG_INFO << L"Добавить в серверный identity " << account->id().toStdWString();
    // Marks the account for the time of its join. The finalize step clears the mark on either
    // outcome, before the next step sets its own.
    setMergingAccount(account);
    std::shared_ptr<CZylServerController> const me = self();
    return sequence::new_started()
        .dtry_([me, account] { return me->addAccountToIdenity(account); })
        .dtry_([me, account] { return me->accountAddedToIdenity(account); })
        .catch_(
            [me, account](sequence::exception const& a_error) { me->catchAddAccountToIdentityError(a_error, account); })
        .finalize_([me] { me->unsetMergingAccount(); })
        .dtry_([me] { return me->addAccountToIdentityStep(); });
}

// The cookie travels from the chatback straight into the join: no record
// and no member holds it.
sequence::deferred_result<void> CZylServerController::addAccountToIdenity(Ptr<IAccount> const& a_account)
{
    std::wstring const id = a_account->id().toStdWString();
    LOG_INFO << L"Добавить аккаунт " << id << L" в серверный identity";
    // Checked before a connection is made. The throw happens inside the caller's chain step, so
    // its catch puts the account off and the others go on.
    if (!a_account->IsConnected()) {
        LOG_ERROR << L"Аккаунт " << id << L" отключен";
        throw new accountOffline;
    }
    // The join authorizes over a connection of its own, leaving the logged-in one in use for
    // addAccount(). The steps hold it until finalize_ disconnects it, also after a failure.
    Ptr<IZylServerConnection> const connection = zylServer()->newConnection(zylAccount());
    std::shared_ptr<CZylServerController> const me = self();
    return sequence::new_started()
        .dtry_([connection] { return connection->connectToServer(); })
        .dtry_([connection, a_account] { return connection->chatbackAuthorize({ a_account }); })
        .dtry_([me](QPair<Ptr<IAccount>, QString> const& a_cookie) {
            return me->zylServer()->addAccount(me->zylAccount(), a_cookie);
        })
        .finalize_([me, connection] { me->dropJoinConnection(connection); });
}

void CZylServerController::dropJoinConnection(Ptr<IZylServerConnection> const& a_connection)
{
    LOG_TRACE << L"Отключимся от сервера";
    a_connection->disconnectFromServer();
}

sequence::deferred_result<void> CZylServerController::accountAddedToIdenity(Ptr<IAccount> const& a_account)
{
    LOG_INFO << L"Аккаунт " << a_account->id().toStdWString() << L" успешно добавлен в idenity";
    LOG_TRACE << L"Получим заново весь identity и синхронизуем с ним";
    std::shared_ptr<CZylServerController> const me = self();
    // An error from this read lands in the same catch step as one from the join itself.
    return sequence::new_started()
        .dtry_([me] { return me->zylServer()->getIdentity(me->zylAccount()); })
        .try_([me, a_account](
                  QSet<AccountBuddy> const& a_identity) { me->mergeIdentityAfterJoin(a_identity, a_account); });
}

// The identity after a join goes through the same check as at the start;
// an account that it still lacks waits for the next pass, so that a
// service that keeps accepting without listing it is not asked again and
// again.
void CZylServerController::mergeIdentityAfterJoin(QSet<AccountBuddy> const& a_identity, Ptr<IAccount> const& a_account)
{
    // An empty identity is not merged, as it would say that no account belongs to it. The error is
    // not one that puts the account off, so the pass ends and the connection starts over.
    if (a_identity.isEmpty())
        throw new std::logic_error("identity is empty");
    parent()->syncLocalIdentity(a_identity);
    // Read after the merge, which is expected to take the joined account out of the new ones.
    // Without the entry below, the next step could pick the same account again at once.
    if (!newAccounts().contains(a_account))
        return;
    LOG_INFO << L"Аккаунт " << a_account->id().toStdWString()
             << L" не появился в identity после добавления. Отложим его до следующей синхронизации";
    m_badAccounts.insert(a_account);
}

void CZylServerController::catchAddAccountToIdentityError(
    sequence::exception const& a_error, Ptr<IAccount> const& a_account)
{
    LOG_INFO << L"При добавлении аккаунта получили ошибку " << errorLog(a_error);
    // Rethrowing skips the next join step, so the remaining new accounts wait for a pass after the
    // reconnect.
    if (!putsAccountOff(a_error))
        throw a_error;
    LOG_INFO << L"Аккаунт " << a_account->id().toStdWString()
             << L" сейчас не подходит для добавляния. Отложим доблавение";
    m_badAccounts.insert(a_account);
}

QSet<Ptr<IAccount>> CZylServerController::goodNewAccounts() const
{
    // newAccounts() returns its own copy, so the subtraction leaves the account controller's set
    // untouched.
    return newAccounts().subtract(m_badAccounts);
}

Ptr<IAccount> CZylServerController::nextNewGoodAccount() const
{
    // A set has no fixed order, so the order of the joins is not defined.
    QSet<Ptr<IAccount>> const good = goodNewAccounts();
    return good.isEmpty() ? Ptr<IAccount>() : *good.constBegin();
}

void CZylServerController::catchSyncIdentityError(sequence::exception const& a_error)
{
    LOG_INFO << L"При синхронизации identity произошла ошибка" << errorLog(a_error);
    // This clears m_isReady, so the pass's closing planSyncIdentity() does nothing; the next
    // successful start plans the sync instead.
    processError();
}

void CZylServerController::catchSyncRoasterError(sequence::exception const& a_error)
{
    LOG_INFO << L"При синхронизации ростера произошла ошибка" << errorLog(a_error);
    // Also drops the timer that sendRoaster() planned after its failed store, since endReady()
    // kills it.
    processError();
}

} // namespace NAccountsPlugins
