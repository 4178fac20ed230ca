/*
 * Builds Zyl accounts in two steps, construction and then init, passing its parent account manager
 * to each new account. Accounts come from an id; the overload that takes a DOM node ends in a
 * failed assertion.
 */
#include "factory/zylaccountfactory.h"

#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include <weftline/logger/log.h>

namespace NKernel {

CZylAccountFactory::CZylAccountFactory(Ptr<CAccountManager> const& a_accountManager)
    : CSmartObjectEx<CAccountManager>(a_accountManager)
    , CopyLogger(a_accountManager.get())
{
    LOG_DEBUG << L"Конструирование фабрики зыл аккаунтов";
}

CZylAccountFactory::~CZylAccountFactory() = default;

Ptr<IZylAccount> CZylAccountFactory::create(QString const& a_id)
{
    // A Ptr holds the account before init starts, so a reference to it exists throughout that
    // second step.
    Ptr<CZylAccount> const zylAccount = _new_ptr(new CZylAccount(typedParent(), a_id));
    zylAccount->init();
    return zylAccount;
}

Ptr<IZylAccount> CZylAccountFactory::create(QDomNode const&, EFabricationReason)
{
    ZYL_ASSERT_FAIL("no case assert");
}

} // namespace NKernel
