#pragma once

#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/isearchresults.h>

namespace NKernel {

class CContact;
class CZylAccount;

// The protocol contacts a Zyl account's search found; the Zyl account ends
// the result.
class CSearchResults : public CSmartObjectEx<CZylAccount>, public virtual ISearchResults
{
public:
    explicit CSearchResults(Ptr<CZylAccount> const& a_zylAccount);
    ~CSearchResults() override;

    Ptr<IZylAccount> zylAccount() override;
    Ptr<IIterator<IContact>> contacts() override;
    Ptr<defer::defer_base> result() const override;
    int count() override;

    void addResult(Ptr<CContact> const& a_contact);
};

} // namespace NKernel
