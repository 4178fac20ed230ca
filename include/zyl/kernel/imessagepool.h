#pragma once

#include <weftline/smartobject/ismartobject.h>

// The message hub of the kernel; its operations come with the kernel
// objects.
class IMessagePool : public virtual ISmartObject
{
};
