// The service's stream as the client reads it: any bytes after the
// service's header go through the XML reader in two chunks, and each
// response is matched to a call waiting under its id and read. Nothing may
// crash or hang, and a call completes at most once (a second completion
// fails an assertion, which throws).
#include "support/input.h"

#include "pendingrequests.h"
#include "xmppparser.h"

#include <weftline/logger/object_with_logger.h>

#include <QDomElement>

namespace {

QByteArray const kServiceHeader = "<?xml version='1.0'?><stream:stream xmlns='zyl:api' "
                                  "xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    static CopyLogger const log;
    QByteArray const input = fuzz::bytes(a_data, a_size);
    XMPP::Parser parser;
    NZylServer::CPendingRequests requests(log);
    QByteArray const chunks[] = { kServiceHeader + input.left(input.size() / 2), input.mid(input.size() / 2) };
    int sent = 0;
    for (QByteArray const& chunk : chunks) {
        parser.appendData(chunk);
        for (XMPP::Parser::Event event = parser.readNext(); !event.isNull(); event = parser.readNext()) {
            if (event.type() == XMPP::Parser::Event::Error)
                return 0;
            if (event.type() != XMPP::Parser::Event::Element)
                continue;
            QDomElement const element = event.element();
            QString const id = element.attribute(QStringLiteral("id"));
            // Every other response finds its call, the rest are unknown ids.
            if (++sent % 2 == 1)
                requests.add(id, QStringLiteral("zyl.fuzz"), QVariant(), 0);
            requests.parseJsonResponce(element, id);
        }
    }
    requests.cleanDeferredRequest();
    return 0;
}
