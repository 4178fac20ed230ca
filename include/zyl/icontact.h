#pragma once

#include "include/weftline/reference/ptr.h"
#include "include/zyl/iaccount.h"
#include "include/zyl/italker.h"

// A contact of one protocol account.
class IContact : public virtual ITalker
{
public:
    // Null when the contact belongs to no account.
    virtual Ptr<IAccount> account() const = 0;
};
