#pragma once

#include <zyl/plugins/zylservererrors.h>

// A call that the service answered, but not with its result.
class ZylServerResponceError : public ZylServerError
{
public:
    using ZylServerError::ZylServerError;

    void method(QString const& a_method);
    void id(QString const& a_id);
};

// The service refused the call; "code" and "message" are its fault.
class ZylServerResponceFailed : public ZylServerResponceError
{
public:
    ZylServerResponceFailed();
};

// The answer is not the envelope of a result or of a fault.
class ZylServerInvalidJsonResponceError : public ZylServerResponceError
{
public:
    using ZylServerResponceError::ZylServerResponceError;

    void invalideJson(QString const& a_json);
};
