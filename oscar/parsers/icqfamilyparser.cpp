#include "parsers/icqfamilyparser.h"

#include "coders/metacoders.h"

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kIcqReplyTlv = 0x0001;
// The bytes of a directory reply ahead of its number, not interpreted.
constexpr int kIcqReplySkipped = 40;
constexpr qint32 kIcqLargestCount = 65535;

} // namespace

qint64 CIcqFamilyParser::parse(QIODevice* a_body)
{
    if (readTlvHeader(a_body, true).type != kIcqReplyTlv)
        return 0;
    read<unsigned short>(a_body, false); // the length
    read<unsigned int>(a_body, false); // the own number
    unsigned short const type = read<unsigned short>(a_body, false);
    unsigned short const sequence = read<unsigned short>(a_body, false);
    unsigned short const subtype = read<unsigned short>(a_body, false);
    packet()->appendValue(sequence, NValues::RequestCode);
    packet()->appendValue(type, NValues::Type);
    packet()->appendValue(subtype, NValues::Params);
    if (subtype != kMetaEmailReply) {
        // The reply's result comes first; a failure reply ends soon after it.
        QByteArray const result = a_body->peek(1);
        if (!result.isEmpty())
            packet()->appendValue(static_cast<unsigned short>(quint8(result.at(0))), NValues::ResultCode);
        readRawData(a_body, kIcqReplySkipped);
        qint32 const number = qint32(read<unsigned int>(a_body, true));
        packet()->appendValue(quint32(number > kIcqLargestCount ? number & 0xFFFF : number), NValues::Count);
        read<unsigned short>(a_body, true);
    }
    packet()->appendValue(a_body->readAll(), NValues::Data);
    return 0;
}

} // namespace NZylNetwork::NOscar
