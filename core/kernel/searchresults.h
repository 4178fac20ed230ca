#pragma once

#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/isearchresults.h>

#include <QSet>

namespace NKernel {

class CContact;
class CZylAccount;

// The protocol contacts a Zyl account's search found, each once; the Zyl
// account completes the result. Holds the contacts strongly and the Zyl
// account weakly.
class CSearchResults : public CSmartObjectEx<CZylAccount>, public virtual ISearchResults
{
public:
    explicit CSearchResults(Ptr<CZylAccount> const& a_zylAccount);
    ~CSearchResults() override;

    Ptr<IZylAccount> zylAccount() override;
    Ptr<IIterator<IContact>> contacts() override;
    Ptr<defer::defer_base> result() const override;
    int count() override;

    // Announces updateChildren() also for a contact already found.
    void addResult(Ptr<CContact> const& a_contact);

private:
    QSet<Ptr<CContact>> m_contacts;
    Ptr<defer::defer_base> m_result;
};

} // namespace NKernel
