#pragma once

#include "coders/flapcoder.h"

namespace NZylNetwork::NOscar {

// The TLVs by which the client names itself at the login and at every
// cookie sign-on, in their order; returns the bytes written.
qint64 writeClientIdentification(CFlapCoder& a_coder, QIODevice* a_body);

} // namespace NZylNetwork::NOscar
