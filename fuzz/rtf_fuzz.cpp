// The RTF reader on received RTF, with smiles.
#include "support/input.h"
#include "support/smiles.h"

#include "rtf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    textconvertor::convert<text::Internal, text::Rtf>(text::Rtf { fuzz::utf8(a_data, a_size) }, &fuzz::smiles());
    return 0;
}
