#pragma once

#include <weftline/smartobject/ismartobject.h>

#include <QString>

// An entry of the contact list: anything with an identifier of its own.
class IContactListItem : public virtual ISmartObject
{
public:
    virtual QString id() const = 0;
};
