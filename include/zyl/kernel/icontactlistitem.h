#pragma once

#include <weftline/defer/defer_base.h>
#include <weftline/reference/ptr.h>
#include <weftline/smartobject/ismartobject.h>

#include <QString>

class IZylCore;

// An entry of the contact list: a person, a talker, a Zyl contact or a
// group. The slot order is the one the plug-ins were built against.
class IContactListItem : public virtual ISmartObject
{
public:
    virtual bool isInContactList() const = 0;
    virtual bool isInZylAccount() const = 0;
    virtual QString id() const = 0;
    virtual QString caption() const = 0;
    virtual Ptr<defer::defer_base> setCaption(QString const& a_caption) = 0;
    virtual Ptr<defer::defer_base> remove() = 0;
    // Null when the item's owners are gone.
    virtual Ptr<IZylCore> core() = 0;
    virtual Ptr<IZylCore const> core() const = 0;
};
