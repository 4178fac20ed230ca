#include "factory/zylcontactgroupfactory.h"

#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "notbuilt.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"

namespace NKernel {

CZylContactGroupFactory::CZylContactGroupFactory(Ptr<CAccountManager> const& a_accountManager)
    : CSmartObjectEx<CAccountManager>(a_accountManager)
    , CopyLogger(a_accountManager.get())
{
}

CZylContactGroupFactory::~CZylContactGroupFactory() = default;

Ptr<IZylContactGroup> CZylContactGroupFactory::create(QString const&, Ptr<IZylAccount> const&, QString const&)
{
    ZYL_NOT_BUILT();
}

Ptr<IZylContactGroup> CZylContactGroupFactory::create(QString const&)
{
    ZYL_NOT_BUILT();
}

void CZylContactGroupFactory::attache(Ptr<IZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

Ptr<CZylContactGroup> CZylContactGroupFactory::_create(QString const&, Ptr<CZylAccount> const&, QString const&)
{
    ZYL_NOT_BUILT();
}

void CZylContactGroupFactory::_attache(Ptr<CZylContactGroup> const&)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
