#include "searchresults.h"

#include "notbuilt.h"
#include "zylaccount.h"

namespace NKernel {

CSearchResults::CSearchResults(Ptr<CZylAccount> const& a_zylAccount)
    : CSmartObjectEx<CZylAccount>(a_zylAccount)
{
}

CSearchResults::~CSearchResults() = default;

Ptr<IZylAccount> CSearchResults::zylAccount()
{
    ZYL_NOT_BUILT();
}

Ptr<IIterator<IContact>> CSearchResults::contacts()
{
    ZYL_NOT_BUILT();
}

Ptr<defer::defer_base> CSearchResults::result() const
{
    ZYL_NOT_BUILT();
}

int CSearchResults::count()
{
    ZYL_NOT_BUILT();
}

void CSearchResults::addResult(Ptr<CContact> const&)
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
