/*
 * Gives both errors their texts: authorized overrides what() but is still built with
 * unknownError's text.
 */
#include "unknownerror.h"

namespace zylServer {

unknownError::unknownError()
    : BaseLogicError("unknown error zyl", QStringLiteral("unknown error zyl"))
{
}

char const* authorized::what() const noexcept
{
    return "unknownError: authorized";
}

} // namespace zylServer
