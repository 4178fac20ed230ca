#include "factory/zylaccountfactory.h"

#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"

namespace NKernel {

CZylAccountFactory::CZylAccountFactory(Ptr<CAccountManager> const& a_accountManager)
    : CSmartObjectEx<CAccountManager>(a_accountManager)
    , CopyLogger(a_accountManager.get())
{
}

CZylAccountFactory::~CZylAccountFactory() = default;

Ptr<IZylAccount> CZylAccountFactory::create(QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IZylAccount> CZylAccountFactory::create(QDomNode const&, EFabricationReason)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
