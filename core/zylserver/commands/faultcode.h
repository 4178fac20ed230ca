#pragma once

#include <weftline/sequence/exception.h>

namespace NZylServer {

// The code of a fault the service answered with; -1 for any other failure.
int faultCode(sequence::exception const& a_error);

} // namespace NZylServer
