#pragma once

#include <weftline/notification/notification_error.h>

namespace NZylServer {

// Shown for a failure of the plug-in front that has no kind of its own.
ZYL_DECLARE_ERROR(pluginError);
// The failure of an operation the service client does not offer.
ZYL_DECLARE_ERROR(notImplement);

} // namespace NZylServer
