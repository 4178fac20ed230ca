// The serialisation tree's XML form: any text parses within the depth bound
// or is refused, and a tree that was read is written and read again.
#include "support/input.h"

#include <weftline/serialize/xml.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    QDomDocument document;
    if (!NSerialize::setTreeContent(document, fuzz::bytes(a_data, a_size)) || document.documentElement().isNull())
        return 0;
    NSerialize::CNodePtr const root = NSerialize::fromXml(document);
    QDomDocument again;
    if (!NSerialize::setTreeContent(again, NSerialize::toXml(root).toByteArray(-1)))
        std::abort();
    NSerialize::fromXml(again);
    return 0;
}
