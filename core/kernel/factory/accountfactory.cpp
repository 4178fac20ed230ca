#include "factory/accountfactory.h"

#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"

namespace NKernel {

CAccountFactory::CAccountFactory(Ptr<CAccountManager> const& a_accountManager)
    : CSmartObjectEx<CAccountManager>(a_accountManager)
    , CopyLogger(a_accountManager.get())
{
}

CAccountFactory::~CAccountFactory() = default;

Ptr<IAccount> CAccountFactory::create(AccountUin const&, Protocol const&, Network const&, Ptr<IZylAccount> const&)
{
    ZYL_NOT_BUILT();
}

void CAccountFactory::attach(Ptr<IAccount> const&)
{
    ZYL_NOT_BUILT();
}

void CAccountFactory::attach(Ptr<IAccount> const&, Ptr<IZylAccount> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CAccount> CAccountFactory::_create(AccountUin const&, Protocol const&, Network const&, Ptr<CZylAccount> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CAccount> CAccountFactory::_create(Protocol const&, Network const&, Ptr<CZylAccount> const&)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
