/*
 * Keeps the list of Zyl accounts and the choice of the active one, and tells listeners of each
 * change by signal. An account is added first and may then be made active; only a listed account
 * can be. Removing the active account deactivates it first, so listeners hear of the deactivation
 * before the removal. The factories are made in init, not in the constructor, and their getters
 * return null until it has run.
 */
#include "accountmanager.h"

#include "factory/accountfactory.h"
#include "factory/contactfactory.h"
#include "factory/zylaccountfactory.h"
#include "factory/zylcontacfactory.h"
#include "factory/zylcontactgroupfactory.h"
#include "zylaccount.h"
#include "zylcore.h"
#include <weftline/logger/log.h>
#include <weftline/reference/iterator_impl.h>

#include <algorithm>

namespace NKernel {

CAccountManager::CAccountManager(Ptr<CZylCore> const& a_core)
    : CSmartObjectEx<CZylCore>(a_core)
    , CopyLogger(a_core.get())
{
    LOG_DEBUG << L"[CONSTUCTOR] ";
    tags()->set_tag(L"submodule", L"account manager");
}

// The accounts are let go before the factories, so an account held only by this list is destroyed
// while the factories still exist. No deactivation or removal is signalled here.
CAccountManager::~CAccountManager()
{
    LOG_DEBUG << L"[DESTUCTOR] ";
    m_accounts.clear();
    m_activeZylAccount = nullptr;
    m_groupFactory = nullptr;
    m_contactFactory = nullptr;
    m_zylContactFactory = nullptr;
    m_accountFactory = nullptr;
    m_zylAccountFactory = nullptr;
}

Ptr<IZylCore> CAccountManager::core()
{
    return check_cast<IZylCore>(parent());
}

// The same parent as core() returns, but as the concrete class, for use inside the kernel.
Ptr<CZylCore> CAccountManager::_core() const
{
    return typedParent();
}

Ptr<IZylAccountFactory> CAccountManager::zylAccountFactory()
{
    return m_zylAccountFactory;
}

Ptr<IAccountFactory> CAccountManager::accountFactory()
{
    return m_accountFactory;
}

Ptr<IZylContactFactory> CAccountManager::zylContactFactory()
{
    return m_zylContactFactory;
}

Ptr<IZylContactGroupFactory> CAccountManager::groupFactory()
{
    return m_groupFactory;
}

Ptr<IContactFactory> CAccountManager::contactFactory()
{
    return m_contactFactory;
}

Ptr<CZylAccountFactory> CAccountManager::_zylAccountFactory() const
{
    return m_zylAccountFactory;
}

Ptr<CAccountFactory> CAccountManager::_accountFactory() const
{
    return m_accountFactory;
}

Ptr<CZylContactFactory> CAccountManager::_zylContactFactory() const
{
    return m_zylContactFactory;
}

Ptr<CContactFactory> CAccountManager::_contactFactory() const
{
    return m_contactFactory;
}

Ptr<CZylContactGroupFactory> CAccountManager::_groupFactory() const
{
    return m_groupFactory;
}

// Each factory is given a pointer to this manager. Running it again would replace the factories,
// while pointers handed out earlier would still refer to the old ones.
void CAccountManager::init()
{
    LOG_DEBUG << L"[INIT] ";
    Ptr<CAccountManager> const self = _this_ptr(this);
    m_zylAccountFactory = _new_ptr(new CZylAccountFactory(self));
    check_cast<IZylAccountFactory>(m_zylAccountFactory);
    m_accountFactory = _new_ptr(new CAccountFactory(self));
    check_cast<IAccountFactory>(m_accountFactory);
    m_zylContactFactory = _new_ptr(new CZylContactFactory(_this_ptr<IAccountManager>(this)));
    check_cast<IZylContactFactory>(m_zylContactFactory);
    m_contactFactory = _new_ptr(new CContactFactory(self));
    // The contact factory alone has a second step of its own after construction.
    m_contactFactory->init();
    check_cast<IContactFactory>(m_contactFactory);
    m_groupFactory = _new_ptr(new CZylContactGroupFactory(self));
    check_cast<IZylContactGroupFactory>(m_groupFactory);
}

Ptr<IIterator<IZylAccount>> CAccountManager::zylAccounts()
{
    return makeIterator<IZylAccount>(m_accounts);
}

Ptr<IConstIterator<IZylAccount>> CAccountManager::zylAccounts() const
{
    return makeConstIterator<IZylAccount>(m_accounts);
}

// Walks the list from the start and returns the first account with the id, or null when there is
// none.
Ptr<IZylAccount> CAccountManager::findZylAccountById(QString const& a_id)
{
    for (Ptr<IIterator<IZylAccount>> const it = zylAccounts(); it->isValid(); it->next()) {
        Ptr<IZylAccount> const account = it->value();
        if (account->id() == a_id)
            return account;
    }
    return {};
}

Ptr<IZylAccount> CAccountManager::activeZylAccount()
{
    return m_activeZylAccount;
}

// False means that nothing changed: the account is not in the list, or it is active already. On a
// switch from A to B, listeners get the deactivation of A while activeZylAccount() still returns
// A, and the activation of B once it returns B.
bool CAccountManager::setActiveZylAccount(Ptr<IZylAccount> const& a_zyl_account)
{
    ZYL_ASSERT(a_zyl_account);
    if (!m_accounts.contains(a_zyl_account) || a_zyl_account == Ptr<IZylAccount>(m_activeZylAccount))
        return false;
    if (m_activeZylAccount)
        emitZylAccountDeactivated(m_activeZylAccount);
    // Set before the activation is signalled, so that a listener asking for the active account
    // gets the new one.
    m_activeZylAccount = check_cast<CZylAccount>(a_zyl_account);
    emitZylAccountActivated(a_zyl_account);
    return true;
}

// False, with no signal, when no account is active. Otherwise the pointer is cleared only after
// the signal, so listeners can still ask for the account being left.
bool CAccountManager::unsetActiveZylAccount()
{
    if (!m_activeZylAccount)
        return false;
    emitZylAccountDeactivated(m_activeZylAccount);
    m_activeZylAccount = nullptr;
    return true;
}

// The account is in the list before the signal goes out, so a listener can find it by id. It does
// not become active by being added, and the caller must not add it twice.
void CAccountManager::addZylAccount(Ptr<CZylAccount> const& a_account)
{
    m_accounts.append(a_account);
    emitZylAccountCreated(a_account);
}

void CAccountManager::onZylAccountCreated(Ptr<IZylAccount> const&) { }

void CAccountManager::removeZylAccount(Ptr<CZylAccount> const& a_account)
{
    // Done while the account is still in the list; the removal signal below comes when it no
    // longer is.
    if (a_account && a_account == m_activeZylAccount)
        unsetActiveZylAccount();
    // The list holds interface pointers, so the concrete one is converted for the comparison.
    auto const it = std::find(m_accounts.begin(), m_accounts.end(), Ptr<IZylAccount>(a_account));
    // A recoverable assertion: the caller's error, not the process's end.
    ZYL_ASSERT(it != m_accounts.end());
    m_accounts.erase(it);
    emitAccountRemoved(a_account);
}

// Each emission holds its own reference, so that a listener may drop the
// account without destroying it under the emitter.
void CAccountManager::emitZylAccountCreated(Ptr<IZylAccount> a_account)
{
    emit zylAccountCreated(a_account);
}

void CAccountManager::emitZylAccountActivated(Ptr<IZylAccount> a_account)
{
    emit zylAccountActivated(a_account);
}

void CAccountManager::emitZylAccountDeactivated(Ptr<IZylAccount> a_account)
{
    emit zylAccountDeactivated(a_account);
}

void CAccountManager::emitAccountRemoved(Ptr<IZylAccount> a_account)
{
    emit zylAccountRemoved(a_account);
}

} // namespace NKernel
