#pragma once

#include <weftline/notification/notification_error.h>

namespace NZylServer {

// What ends a service stream, as the user may be shown it.
ZYL_DECLARE_ERROR(noStreamingToZylServerError);
ZYL_DECLARE_ERROR(streamAboutToCloseError);
ZYL_DECLARE_ERROR(connectionToZylServerError);
ZYL_DECLARE_ERROR(openZylStreamError);
ZYL_DECLARE_ERROR(socketZylServerError);
ZYL_DECLARE_ERROR(streamZylServerError);
ZYL_DECLARE_ERROR(zylServerDisconnectError);
ZYL_DECLARE_ERROR(serverZylStreamError);
ZYL_DECLARE_ERROR(stanzaPastBoundZylServerError);

} // namespace NZylServer
