// The merge of the service identity into the Zyl account: local accounts
// that the service dropped are removed, addresses it lists are created, and
// local additions and removals are recorded for the server controller.
#include "accountcontroller.h"

#include "synclog.h"
#include "zylservercontroller.h"

#include <weftline/logger/log.h>
#include <weftline/notification/notification_event.h>
#include <zyl/kernel/iaccountfactory.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>

#include <QCoreApplication>

namespace NAccountsPlugins {

namespace {

// The context under which the texts are looked up, the same as for the controller's other notices.
// A text without a translation in this context is shown as it stands in the code.
char const kIdentityContext[] = "NAccountsPlugins::CZylAccountController";

QString identityText(char const* a_text)
{
    return QCoreApplication::translate(kIdentityContext, a_text);
}

} // namespace

void CZylAccountController::syncLocalIdentity(QSet<AccountBuddy> const& a_identity)
{
    // An empty identity would remove every account that is not new; the
    // service never lists none for a logged-in connection.
    if (a_identity.isEmpty()) {
        LOG_WARN << L"Получен пустой серверный identity, он не будет применен";
        return;
    }
    applayServerIdentity(a_identity);
}

// Goes over the local accounts, then the recorded removals, then the identity. Take an identity of
// A, B and C, local accounts A, D and a new E, and recorded removals B and F. A stays and is no
// longer new, D is removed, E stays, F is dropped from the removals, B stays recorded and is not
// brought back, and C is marked in m_loadableAccounts.
void CZylAccountController::applayServerIdentity(QSet<AccountBuddy> const& a_identity)
{
    LOG_DEBUG << L"Учтем измненения в сервеном idenity " << identityLog(a_identity);
    LOG_TRACE << L"Проверим, не был ли удален какой нибудь аккаунт с сервера";
    Ptr<IAccount> const signIn = *m_mainAccount;
    QString removals;
    for (Ptr<IAccount> const& account : loginAccounts()) {
        std::wstring const id = account->id().toStdWString();
        LOG_TRACE << L"Проверим аккаунт " << id;
        if (a_identity.contains(account->abuddy())) {
            LOG_TRACE << L"Аккаунт " << id << L" находиться в серверной identity";
            // From now on the service knows the account, so its absence from a later identity
            // means removal.
            m_newAccounts.remove(account);
        } else if (m_newAccounts.contains(account)) {
            LOG_TRACE << L"Аккаунт " << id << L" новый, еще не добавленый на сервер";
        } else if (account == signIn) {
            // The user signed in with it: not the service's to delete.
            LOG_WARN << L"Аккаунт " << id << L" вошедшего пользователя не найден в серверном identity и останется";
        } else {
            LOG_INFO << L"Аккаунт " << id << L" не найден в серверном identity и будет удален";
            removals += identityText("\n * ") + accountLine(account);
            account->remove();
        }
    }
    LOG_TRACE << L"Почистим список удаленных аккантов, если их нет в серверном idenity";
    // Walks a copy, because the loop removes entries from m_removedAccounts itself.
    for (AccountBuddy const& buddy : QSet<AccountBuddy>(m_removedAccounts)) {
        // The entry is kept while the service still lists the address; it stops the next loop from
        // marking the address as one to add.
        if (a_identity.contains(buddy))
            continue;
        LOG_TRACE << L"Аккаунт " << buddy
                  << L" был удален из серверной idenity. Уберем его из списка удаленных аккаунтов";
        m_removedAccounts.remove(buddy);
    }
    LOG_TRACE << L"Составим список новых аккаунтов, которые пришли из identity";
    for (AccountBuddy const& buddy : a_identity) {
        if (m_zylAccount->account(buddy) || m_removedAccounts.contains(buddy))
            continue;
        LOG_TRACE << L"Аккаунт " << buddy
                  << L" не найден среди аккаунтов зыл аккаунта и среди удаленных ранее. Пометим его на добавление";
        // Only marks the address; addNewAccountFromIdentity creates accounts for those still
        // marked when it runs.
        m_loadableAccounts.insert(buddy);
    }
    if (!removals.isEmpty())
        notification::post(identityText("При синхронизации с сервером были удалены следующие аккаунты:") + removals,
            identityText("Синхронизация"));
}

// Creates an account for each address still marked, with the default protocol for its address and
// network, and posts one notice that names them all.
void CZylAccountController::addNewAccountFromIdentity()
{
    if (m_loadableAccounts.isEmpty())
        return;
    LOG_INFO << L"При синхронизации с сервером не удалось загрузить из серверного контакт листа некоторые аккаунты";
    QString text = identityText("При синхронизации в серверном контакт листе не были найдены ранее добавленые "
                                "аккаунты. Проверьте правильность их добавления:");
    Ptr<IAccountFactory> const factory = core()->accountManager()->accountFactory();
    for (AccountBuddy const& buddy : QSet<AccountBuddy>(m_loadableAccounts)) {
        Network const network(buddy.net);
        Protocol const protocol = pluginManager()->defaultProtocol(buddy.uin.text(), network);
        Ptr<IAccount> const account = factory->create(buddy.uin, protocol, network, m_zylAccount);
        factory->attach(account);
        text += QStringLiteral("\n * ") + accountLine(account);
        // Follows the attach on purpose: zylAccountChilderChanged may have entered the account as
        // new by then, though its address came from the service.
        m_newAccounts.remove(account);
    }
    notification::post(text, identityText("Синхронизация"));
    m_loadableAccounts.clear();
}

// Compares the accounts with those of the last call: known A and B against current B and C gives C
// as added and A as removed.
void CZylAccountController::zylAccountChilderChanged()
{
    QSet<Ptr<IAccount>> const current = loginAccounts();
    if (current == m_knownAccounts)
        return;
    LOG_INFO << L"Обнаружено изменение в списке аккаунтов";
    // subtract changes the set it is called on, hence the copies.
    QSet<Ptr<IAccount>> const added = QSet<Ptr<IAccount>>(current).subtract(m_knownAccounts);
    QSet<Ptr<IAccount>> const removed = QSet<Ptr<IAccount>>(m_knownAccounts).subtract(current);
    if (!added.isEmpty()) {
        LOG_INFO << L"Были добавлены следующие аккаунты " << accountsLog(added);
    }
    for (Ptr<IAccount> const& account : added) {
        // An address still recorded as removed is only coming back: the two changes cancel out,
        // and the account is not entered as new.
        if (!m_removedAccounts.remove(account->abuddy()))
            m_newAccounts.insert(account);
    }
    if (!removed.isEmpty()) {
        LOG_INFO << L"Были удалены следующие аккаунты " << accountsLog(removed);
    }
    for (Ptr<IAccount> const& account : removed) {
        // A removed account's password has no use left on disk.
        if (!m_stopped)
            m_localSerializer.forgetPassword(account);
        // An account that was still new leaves no removal to record, as the service never listed
        // it. While m_mergingAccount is set its address is recorded all the same, which keeps
        // applayServerIdentity from marking it to be added.
        if (m_newAccounts.remove(account)) {
            if (m_mergingAccount)
                m_removedAccounts.insert(account->abuddy());
        } else {
            m_removedAccounts.insert(account->abuddy());
        }
    }
    // Updated before the controller is told, so that a call back into this method finds no
    // difference and returns.
    m_knownAccounts = current;
    m_serverController->identityChange();
}

} // namespace NAccountsPlugins
