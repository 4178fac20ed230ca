/*
 * Defines the errors that the header declares, giving each a fixed Russian text that takes no
 * arguments.
 */
#include "streamerrors.h"

namespace NZylServer {

ZYL_DEFINE_ERROR(noStreamingToZylServerError, "Нет соединения с zyl сервером");
ZYL_DEFINE_ERROR(streamAboutToCloseError, "Соединение с zyl сервером закрывается");
ZYL_DEFINE_ERROR(connectionToZylServerError, "Ошибка подключения к zyl серверу");
// Opens with the same words as the error above; the second sentence tells a stream the server did
// not open from a connection that failed.
ZYL_DEFINE_ERROR(openZylStreamError, "Ошибка подключения к zyl серверу. Сервер не открыл поток");
ZYL_DEFINE_ERROR(socketZylServerError, "Ошибка связи");
ZYL_DEFINE_ERROR(streamZylServerError, "Ошибка потока общения с сервером");
ZYL_DEFINE_ERROR(zylServerDisconnectError, "ZYL сервер неожидано завершил соединение");
ZYL_DEFINE_ERROR(serverZylStreamError, "ZYL сервер завершил поток с ошибкой");
ZYL_DEFINE_ERROR(stanzaPastBoundZylServerError, "Ответ ZYL сервера больше, чем может принять программа");

} // namespace NZylServer
