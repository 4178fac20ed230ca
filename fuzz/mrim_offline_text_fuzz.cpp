// The decoding of an offline message's mail-like text, as any server may
// send it.
#include "support/input.h"

#include "offlinemessagetext.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    NZylNetwork::NMailRu::decodeOfflineText(fuzz::utf8(a_data, a_size));
    return 0;
}
