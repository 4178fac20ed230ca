// The HTML reader on received HTML: Qt's import into a document that loads
// no resource, then the document reader.
#include "support/input.h"
#include "support/smiles.h"

#include "html_reader.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    textconvertor::convert<text::Internal, text::Html>(text::Html { fuzz::utf8(a_data, a_size) }, &fuzz::smiles());
    return 0;
}
