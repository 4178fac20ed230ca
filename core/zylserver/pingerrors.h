#pragma once

#include <zyl/plugins/zylservererrors.h>

namespace NZylServer {

// The service answered a ping with another number than the one expected;
// "ping" is the number sent, "pong" the one that came back.
class InvalidePingError : public ZylServerError
{
public:
    InvalidePingError(int a_ping, int a_pong);
};

// Too many pings wait for their answers.
class PingTimoutError : public ZylServerError
{
public:
    PingTimoutError();
};

} // namespace NZylServer
