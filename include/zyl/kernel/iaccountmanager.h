#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/smartobject/ismartobject.h>

class IZylAccount;

class IAccountManager : public virtual ISmartObject
{
public:
    // Null when no Zyl account is active.
    virtual Ptr<IZylAccount> activeZylAccount() = 0;
};
