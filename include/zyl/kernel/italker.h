#pragma once

#include <zyl/kernel/icontactlistitem.h>

#include <QString>

// One side of a conversation: a protocol contact or one of the user's
// protocol accounts.
class ITalker : public virtual IContactListItem
{
public:
    virtual QString uin() const = 0;
};
