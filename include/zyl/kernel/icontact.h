#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/italker.h>

// A contact of one protocol account.
class IContact : public virtual ITalker
{
public:
    // Null when the contact belongs to no account.
    virtual Ptr<IAccount> account() const = 0;
};
