/*
 * Splits the stream into frames: it reads a header, picks a body reader by channel and passes
 * later calls on to that reader. One object serves one frame, since m_headerRead is never reset.
 * Errors in a header leave parse as exceptions, while the two kinds caught in runBodyReader end
 * there. The static TLV functions at the end keep no state and serve the body readers.
 */
#include "parsers/flapparser.h"

#include "parsers/flapbodyparser.h"
#include "parsers/oscarauthparser.h"
#include "parsers/oscardisconnectparser.h"
#include "parsers/readerfactory.h"
#include "parsers/snacparser.h"

#include <zyl/network/check.h>

namespace NZylNetwork::NOscar {

namespace {

// The body reader of each channel; a channel without one has its body skipped.
ReaderTable const kChannelReaders = {
    { 1, &makeReader<COscarAuthParser> },
    { 2, &makeReader<CSnacParser> },
    { 4, &makeReader<COscarDisconnectParser> },
};

// A channel missing from the table gets the plain body reader, whose parseBody does nothing. The
// body still has to be taken off the stream, or its bytes would be read as the next header.
std::unique_ptr<CFlapParser> bodyReaderFor(unsigned char a_channel, XPacket<CFlapParser>* a_packet)
{
    std::unique_ptr<CFlapParser> reader = readerFor(kChannelReaders, a_channel, a_packet);
    return reader ? std::move(reader) : makeReader<CFlapBodyParser>(a_packet);
}

} // namespace

CFlapParser::CFlapParser(XPacket<CFlapParser>* a_packet)
    : m_packet(a_packet)
{
}

qint64 CFlapParser::parse(QIODevice* a_device)
{
    if (!m_packet)
        throw CInvalidPacketException(QStringLiteral("There are no packet to parse. ") + ZYL_NETWORK_HERE);
    if (m_headerRead)
        return runBodyReader(a_device);
    // The header is read whole or not at all: with 5 bytes available nothing is consumed, and a
    // later call tries again.
    if (a_device->bytesAvailable() < kFlapHeaderSize)
        return 0;
    _FLAP_HEADER header;
    header.marker = read<unsigned char>(a_device, true);
    if (header.marker != kFlapMarker)
        throw CInvalidPacketException(QStringLiteral("Invalid packet signature. ") + ZYL_NETWORK_HERE);
    header.channel = read<unsigned char>(a_device, true);
    header.sequence = read<unsigned short>(a_device, true);
    header.length = read<unsigned short>(a_device, true);
    m_packet->appendValue(header, NValues::FlapHeader);
    m_headerRead = true;
    // The reader is chosen after the header is stored, because it looks up the body length in the
    // packet's FlapHeader value. It runs at once, so body bytes that arrived along with the header
    // do not wait for another call.
    appendChild(bodyReaderFor(header.channel, m_packet));
    runBodyReader(a_device);
    if (header.length == 0)
        m_packet->setCompleted();
    return kFlapHeaderSize;
}

qint64 CFlapParser::runBodyReader(QIODevice* a_device)
{
    // The body reader fails only once the body is complete: the packet is
    // delivered with what was read.
    try {
        return CParser::parse(a_device);
    } catch (CInsufficientDataException const&) {
        ZYL_NETWORK_CHECK(!"frame body shorter than its reader expects");
    } catch (CInvalidPacketException const&) {
    }
    return kFlapHeaderSize;
}

_TLV_HEADER CFlapParser::readTlvHeader(QIODevice* a_device, bool a_bigEndian)
{
    _TLV_HEADER header;
    header.type = read<unsigned short>(a_device, a_bigEndian);
    header.length = read<unsigned short>(a_device, a_bigEndian);
    return header;
}

namespace {

// One TLV into a_list; returns the bytes it took.
qint64 readTlv(QIODevice* a_device, bool a_bigEndian, TlvList& a_list)
{
    // The header must be read first, as it gives the size of the value. A value of 6 bytes makes
    // the function return 10.
    _TLV_HEADER const header = CFlapParser::readTlvHeader(a_device, a_bigEndian);
    a_list.insert(header.type, CFlapParser::readRawData(a_device, header.length));
    return qint64(header.length) + 4;
}

} // namespace

TlvList CFlapParser::readTlvNList(QIODevice* a_device, unsigned short a_count, bool a_bigEndian)
{
    TlvList list;
    for (int item = 0; item < a_count; ++item)
        readTlv(a_device, a_bigEndian, list);
    return list;
}

TlvList CFlapParser::readTlvList(QIODevice* a_device, qint64 a_size, bool a_bigEndian)
{
    TlvList list;
    // The size is fixed before the loop and counted down by whole TLVs: 20 bytes holding values of
    // 6 and 6 go to 10, then 0. With nothing available the list comes back empty.
    qint64 remaining = a_size == -1 ? a_device->bytesAvailable() : a_size;
    while (remaining > 0)
        remaining -= readTlv(a_device, a_bigEndian, list);
    return list;
}

} // namespace NZylNetwork::NOscar
