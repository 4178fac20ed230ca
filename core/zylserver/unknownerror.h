#pragma once

#include <weftline/sequence/logic_error.h>

namespace zylServer {

// Not a ZylPluginError: callers that handle the plug-in's failures let it pass.
class unknownError : public BaseLogicError
{
public:
    unknownError();
};

// The chatback or the cookie login was asked of a connection that is
// already authorised.
class authorized : public unknownError
{
public:
    char const* what() const noexcept override;
};

} // namespace zylServer
