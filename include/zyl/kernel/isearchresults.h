#pragma once

#include <weftline/defer/defer_base.h>
#include <weftline/reference/iterator.h>
#include <weftline/reference/ptr.h>
#include <weftline/smartobject/ismartobject.h>

class IContact;
class IZylAccount;

// The contacts a Zyl account's search has found so far.
class ISearchResults : public virtual ISmartObject
{
public:
    // Null when the Zyl account is gone.
    virtual Ptr<IZylAccount> zylAccount() = 0;
    // Over a copy of the found contacts taken at the call.
    virtual Ptr<IIterator<IContact>> contacts() = 0;
    // Completed by the search; the same object on every call.
    virtual Ptr<defer::defer_base> result() const = 0;
    virtual int count() = 0;
};
