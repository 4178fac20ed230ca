// A stored contact list, as read from a profile's "cl.xml" or from the
// service's copy: its format is told, an old one converted (or refused with
// the converter's own error) and a plain one read as a tree.
#include "support/input.h"

#include "formatmarker.h"
#include "oldformatconverter.h"

#include <weftline/serialize/xml.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    QDomDocument document;
    if (!NSerialize::setBoundedContent(document, fuzz::bytes(a_data, a_size)))
        return 0;
    switch (NAccountsPlugins::detectFormat(document)) {
    case NAccountsPlugins::oldFormat:
        try {
            if (!NAccountsPlugins::convertFromOldToPlaintNodes(document))
                std::abort();
        } catch (std::logic_error const* a_error) {
            std::unique_ptr<std::logic_error const> const owned(a_error);
        }
        break;
    case NAccountsPlugins::plainFormat:
        NAccountsPlugins::removeFormatTag(document);
        if (NAccountsPlugins::detectFormat(document) == NAccountsPlugins::plainFormat)
            std::abort();
        NSerialize::fromXml(document);
        break;
    default:
        break;
    }
    return 0;
}
