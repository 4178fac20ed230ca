#pragma once

#include "zylserverendpoint.h"

#include <weftline/logger/object_with_logger.h>
#include <weftline/reference/weak.h>

namespace NZylServer {

// What a stream takes from the connection that makes it: the logger and
// tags it logs under, and the endpoint it connects to. The stream links
// back to its owner weakly.
class IZylServerStreamOwner : public virtual NReference::IWeakTarget, public virtual IObjectWithLogger
{
public:
    virtual Endpoint endpoint() const = 0;
};

} // namespace NZylServer
