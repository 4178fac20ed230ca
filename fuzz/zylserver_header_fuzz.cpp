// The service's stream from its first byte, as the socket delivers it in
// pieces: the header phase picks the decoder from a byte-order mark or the
// encoding the XML declaration names, then every element is read until the
// stream ends or cannot be read.
#include "support/input.h"
#include "support/pieces.h"

#include "xmppparser.h"

#include <QDomElement>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    XMPP::Parser parser;
    fuzz::deliverInPieces(fuzz::bytes(a_data, a_size), [&](QIODevice* a_device) {
        parser.appendData(a_device->readAll());
        for (XMPP::Parser::Event event = parser.readNext(); !event.isNull(); event = parser.readNext()) {
            if (event.type() == XMPP::Parser::Event::Error)
                return false;
            if (event.type() == XMPP::Parser::Event::Element)
                event.element().text();
        }
        return true;
    });
    return 0;
}
