#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/smartobject/ismartobject.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/izylcore.h>

// The base of every kernel object factory. A factory whose parent is the
// account manager needs neither operation overridden.
class IZylClassFactory : public virtual ISmartObject
{
public:
    // The parent; one that is not an account manager fails the check cast.
    virtual Ptr<IAccountManager> accountManager() { return check_cast<IAccountManager>(parent()); }
    virtual Ptr<IZylCore> core() { return accountManager()->core(); }
};
