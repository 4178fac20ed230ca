#include "factory/contactfactory.h"

#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"

namespace NKernel {

CContactFactory::CContactFactory(Ptr<CAccountManager> const& a_accountManager)
    : CSmartObjectEx<CAccountManager>(a_accountManager)
    , CopyLogger(a_accountManager.get())
{
}

CContactFactory::~CContactFactory() = default;

Ptr<IContact> CContactFactory::create(QString const&, Ptr<IAccount> const&)
{
    ZYL_NOT_BUILT();
}

void CContactFactory::attache(Ptr<IContact> const&, Ptr<IZylContact> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CContact> CContactFactory::_create(Uin const&, Ptr<CAccount> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CContact> CContactFactory::_create(Uin const&, Network const&, Ptr<CZylAccount> const&)
{
    ZYL_NOT_BUILT();
}

void CContactFactory::_attache(Ptr<CContact> const&, Ptr<CZylContact> const&)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
