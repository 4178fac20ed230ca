#include "accountmanager.h"

#include "factory/accountfactory.h"
#include "factory/contactfactory.h"
#include "factory/zylaccountfactory.h"
#include "factory/zylcontacfactory.h"
#include "factory/zylcontactgroupfactory.h"
#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcore.h"

namespace NKernel {

CAccountManager::CAccountManager(Ptr<CZylCore> const& a_core)
    : CSmartObjectEx<CZylCore>(a_core)
    , CopyLogger(a_core.get())
{
    tags()->set_tag(L"submodule", L"account manager");
}

CAccountManager::~CAccountManager() = default;

Ptr<IZylCore> CAccountManager::core()
{
    return check_cast<IZylCore>(parent());
}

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

void CAccountManager::init()
{
    Ptr<CAccountManager> const self = _this_ptr(this);
    m_zylAccountFactory = _new_ptr(new CZylAccountFactory(self));
    m_accountFactory = _new_ptr(new CAccountFactory(self));
    m_zylContactFactory = _new_ptr(new CZylContactFactory(self));
    m_contactFactory = _new_ptr(new CContactFactory(self));
    m_groupFactory = _new_ptr(new CZylContactGroupFactory(self));
}

Ptr<IIterator<IZylAccount>> CAccountManager::zylAccounts()
{
    ZYL_NOT_BUILT();
}

Ptr<IConstIterator<IZylAccount>> CAccountManager::zylAccounts() const
{
    ZYL_NOT_BUILT();
}

Ptr<IZylAccount> CAccountManager::findZylAccountById(QString const& a_id)
{
    for (Ptr<IZylAccount> const& account : m_accounts) {
        if (account->id() == a_id)
            return account;
    }
    return {};
}

Ptr<IZylAccount> CAccountManager::activeZylAccount()
{
    return m_activeZylAccount;
}

bool CAccountManager::setActiveZylAccount(Ptr<IZylAccount> const&)
{
    ZYL_NOT_BUILT();
}

bool CAccountManager::unsetActiveZylAccount()
{
    ZYL_NOT_BUILT();
}

void CAccountManager::addZylAccount(Ptr<CZylAccount> const& a_account)
{
    m_accounts.append(a_account);
    Ptr<IZylAccount> const account = a_account;
    emit zylAccountCreated(account);
}

void CAccountManager::onZylAccountCreated(Ptr<IZylAccount> const&) { }

void CAccountManager::removeZylAccount(Ptr<CZylAccount> const&)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
