// The serialisation tree's XML form: any text parses within the depth and
// attribute bounds or is refused, a tree that was read is written and read
// again, and the stream's read of a text the DOM took, from memory or
// through the attribute bound's device, gives the same tree or none.
#include "support/input.h"

#include <weftline/serialize/attributebound.h>
#include <weftline/serialize/xml.h>
#include <weftline/serialize/xmlread.h>

#include <QBuffer>
#include <QXmlStreamReader>

#include <cstdlib>

namespace {

bool sameTree(NSerialize::CNodePtr const& a_left, NSerialize::CNodePtr const& a_right)
{
    if (!a_left || !a_right || a_left->tag() != a_right->tag() || a_left->text() != a_right->text()
        || a_left->text().isNull() != a_right->text().isNull() || a_left->size() != a_right->size())
        return false;
    for (int index = 0; index < a_left->size(); ++index)
        if (!sameTree(a_left->at(index), a_right->at(index)))
            return false;
    return true;
}

// False when the stream's read of the root differs from the DOM's.
bool streamsAsParsed(QXmlStreamReader& a_reader, NSerialize::CNodePtr const& a_root)
{
    // Documents with their own entities are no file of ours.
    while (!a_reader.atEnd() && a_reader.readNext() != QXmlStreamReader::StartElement) {
        if (a_reader.tokenType() == QXmlStreamReader::DTD)
            return true;
    }
    // The stream refuses control characters the DOM takes.
    NSerialize::CNodePtr const streamed = NSerialize::readElement(a_reader);
    return !streamed || sameTree(streamed, a_root);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    QByteArray const text = fuzz::bytes(a_data, a_size);
    QDomDocument document;
    if (!NSerialize::setTreeContent(document, text) || document.documentElement().isNull())
        return 0;
    NSerialize::CNodePtr const root = NSerialize::fromXml(document);
    QDomDocument again;
    if (!NSerialize::setTreeContent(again, NSerialize::toXml(root).toByteArray(-1)))
        std::abort();
    NSerialize::fromXml(again);
    QXmlStreamReader reader(text);
    if (!streamsAsParsed(reader, root))
        std::abort();
    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    NSerialize::CAttributeBoundDevice bound(buffer);
    QXmlStreamReader boundReader(&bound);
    if (!streamsAsParsed(boundReader, root))
        std::abort();
    return 0;
}
