#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/icontactlistitem.h>

#include <QMetaType>
#include <QString>

// An aggregate account of the kernel: the user's identity over the protocol
// accounts.
class IZylAccount : public virtual IContactListItem
{
public:
    // The account's folder inside the per-user folder, ending with a
    // separator; made, with missing parents, when it does not exist.
    virtual QString storagePath() const = 0;
};

// The name the account stands under in Qt signal and slot signatures.
using ZylAccountPtr = Ptr<IZylAccount>;
Q_DECLARE_METATYPE(ZylAccountPtr)
