#include "pluginerrors.h"

namespace NZylServer {

// Defined in this order, so that their kind numbers follow one another.
ZYL_DEFINE_ERROR(pluginError, "Неизвестная ошибка плагина");
ZYL_DEFINE_ERROR(notImplement, "NOT IMPLEMET");

} // namespace NZylServer
