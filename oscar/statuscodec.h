#pragma once

#include <zyl/protocol/protocolrecords.h>

namespace NZylNetwork::NOscar {

// The OSCAR status word of a kernel status: the ICQ status bits with the
// flag 0x1000; unknown, offline and anything else are sent as online.
unsigned int encodeStatus(ContactStatus a_status);

// The kernel status of a received status word. Only bits 0 to 8 count, the
// strongest first; "not available" is shown as "do not disturb".
ContactStatus decodeStatus(unsigned int a_word);

} // namespace NZylNetwork::NOscar
