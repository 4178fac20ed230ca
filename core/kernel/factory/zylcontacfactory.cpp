#include "factory/zylcontacfactory.h"

#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include <zyl/kernel/iaccountmanager.h>

namespace NKernel {

CZylContactFactory::CZylContactFactory(Ptr<IAccountManager> const& a_accountManager)
    : CSmartObjectEx<ISmartObject>(a_accountManager)
{
}

CZylContactFactory::~CZylContactFactory() = default;

Ptr<IZylContact> CZylContactFactory::create(Ptr<IZylAccount> const&, QUuid const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IZylContact> CZylContactFactory::create()
{
    ZYL_NOT_BUILT();
}

void CZylContactFactory::attache(Ptr<IZylContact> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CZylContact> CZylContactFactory::_create(Ptr<CZylAccount> const&, QUuid const&)
{
    ZYL_NOT_BUILT();
}

void CZylContactFactory::_attache(Ptr<CZylContact> const&)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
