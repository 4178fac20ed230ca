#pragma once

#include <weftline/smartobject/ismartobject.h>

// What protocol accounts and Zyl accounts share.
class IAccountBase : public virtual ISmartObject
{
public:
    virtual bool IsConnected() const = 0;
};
