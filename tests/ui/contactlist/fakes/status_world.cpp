/*
 * Lets tests watch status changes without a real protocol: the accounts record what is asked of
 * them and leave their own state alone. The world's constructor links core, account manager and
 * Zyl account, addAccount hangs protocol accounts on that Zyl account, and the destructor takes
 * the links apart again.
 */
#include "status_world.h"

#include <weftline/reference/iterator_impl.h>

#include <QCoreApplication>
#include <QPixmap>

CRedProtocol::CRedProtocol()
{
    QPixmap red(16, 16);
    red.fill(Qt::red);
    m_icon = QIcon(red);
}

Ptr<IZylAccount> CStatusAccount::zylAccount()
{
    return m_zylAccount;
}

Ptr<defer::defer_base> CStatusAccount::setStatus(ContactStatus const& a_status)
{
    // Only noted: m_status keeps what the test set, so status() answers the same after a request.
    statusRequests.append(a_status.value());
    return _new_ptr(new defer::defer_base);
}

Ptr<IIterator<IAccount>> CStatusZylAccount::accountsIterator()
{
    QList<Ptr<IAccount>> accounts;
    for (CStatusAccount* const account : m_accounts)
        accounts.append(Ptr<IAccount>(account));
    return makeIterator<IAccount>(accounts);
}

void CStatusZylAccount::setStatus(ContactStatus const& a_status)
{
    // A status of value 3 becomes "status 3", in one list with the connection calls, which keeps
    // their order.
    calls.append(QStringLiteral("status %1").arg(a_status.value()));
}

void CStatusZylAccount::setXStatus(int a_icon, QString const& a_header, QString const& a_text)
{
    xStatuses.emplace_back(a_icon, a_header, a_text);
}

Ptr<defer::defer_base> CStatusZylAccount::connect()
{
    calls.append(QStringLiteral("connect"));
    return answer;
}

Ptr<defer::defer_base> CStatusZylAccount::disconnect()
{
    calls.append(QStringLiteral("disconnect"));
    return answer;
}

CStatusWorld::CStatusWorld()
    : accounts(_new_ptr(new CFakeAccountManager))
    , zylAccount(_new_ptr(new CStatusZylAccount))
{
    zylAccount->m_core = core;
    // One deferred serves connect and disconnect alike until a test replaces it.
    zylAccount->answer = _new_ptr(new defer::defer_base);
    accounts->active = zylAccount;
    core->accounts = accounts;
}

CStatusWorld::~CStatusWorld()
{
    // Menus and windows that closed go before their kernel objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // These are plain pointers, so they go before m_accounts drops its references to the accounts.
    zylAccount->m_accounts.clear();
    m_accounts.clear();
    accounts->active = nullptr;
    core->accounts = nullptr;
    zylAccount = nullptr;
}

CStatusAccount* CStatusWorld::addAccount(QString const& a_uin, ContactStatus a_status, bool a_enabled)
{
    CStatusAccount* const account = new CStatusAccount;
    // The world holds the reference; the Zyl account gets just a plain pointer.
    m_accounts.append(Ptr<ISmartObject>(account));
    account->m_uin = a_uin;
    account->m_status = a_status;
    account->m_enabled = a_enabled;
    account->m_protocol = &protocol;
    account->m_zylAccount = zylAccount.get();
    zylAccount->m_accounts.append(account);
    return account;
}
