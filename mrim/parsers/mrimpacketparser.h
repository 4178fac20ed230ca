#pragma once

#include "parsers/mailruparser.h"

#include <functional>
#include <memory>

namespace NZylNetwork::NMailRu {

struct mrim_packet_header_t;

// Collects the body of one packet until its dlen bytes are there, then runs
// the body reader of its command over it. Every body reader derives from it
// and reads the complete body from a memory buffer.
class CMrimPacketParser : public CMailRuParser
{
public:
    explicit CMrimPacketParser(XPacket<CMailRuParser>* a_packet);

    // The body bytes taken in this call; the packet is complete once the
    // body is.
    qint64 parse(QIODevice* a_device) override;

    // Runs the body reader, if the command has one, over a complete body.
    void parsePacket(QIODevice* a_body);

    // Null for a command without a body reader: its body is skipped.
    static std::unique_ptr<CMailRuParser> parserFor(
        mrim_packet_header_t const& a_header, XPacket<CMailRuParser>* a_packet);

    // The text of one LPS, in the encoding its bytes suggest.
    static QString readMrimString(QIODevice* a_device);

    // Runs a_readOne, which reads one record, until the body ends or it
    // returns false. Real servers end some bodies with a field that forms no
    // whole record: those last bytes are logged at DEBUG and skipped.
    static void readRecordsToEnd(QIODevice* a_body, char const* a_what, std::function<bool()> const& a_readOne);
};

} // namespace NZylNetwork::NMailRu
