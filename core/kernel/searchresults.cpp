/*
 * Gathers found contacts in a set while a search runs: addResult() feeds it, and contacts() and
 * count() read what has come so far.
 */
#include "searchresults.h"

#include "contact.h"
#include "zylaccount.h"
#include <weftline/reference/iterator_impl.h>

namespace NKernel {

CSearchResults::CSearchResults(Ptr<CZylAccount> const& a_zylAccount)
    : CSmartObjectEx<CZylAccount>(a_zylAccount)
    , m_result(_new_ptr(new defer::defer_base))
{
}

CSearchResults::~CSearchResults() = default;

Ptr<IZylAccount> CSearchResults::zylAccount()
{
    return dyn_cast<IZylAccount>(parent());
}

Ptr<IIterator<IContact>> CSearchResults::contacts()
{
    return _new_ptr<IIterator<IContact>>(new CIteratorPtr<IContact, QSet<Ptr<CContact>>>(m_contacts));
}

Ptr<defer::defer_base> CSearchResults::result() const
{
    return m_result;
}

int CSearchResults::count()
{
    return m_contacts.size();
}

void CSearchResults::addResult(Ptr<CContact> const& a_contact)
{
    m_contacts.insert(a_contact);
    // Sent after the insert, so that a listener reading contacts() or count() already finds the
    // new contact.
    emit updateChildren();
}

} // namespace NKernel
