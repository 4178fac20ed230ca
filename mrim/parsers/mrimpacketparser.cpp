/*
 * Collects the body of one packet, picks a reader for it by the command code in the header and
 * runs that reader over the complete body. Data may come in pieces: parse() adds them to buffer()
 * over several calls and decodes only once the announced length is reached. The readers derive
 * from this class and override parse(), so the collecting is done only by the outer object, while
 * they share readMrimString() and readRecordsToEnd().
 */
#include "parsers/mrimpacketparser.h"

#include "mrimcommands.h"
#include "mrimpacketheader.h"
#include "parsers/mrimanketaparser.h"
#include "parsers/mrimcontactlistparser.h"
#include "parsers/mrimfieldparser.h"
#include "parsers/mrimfiletransferparsers.h"
#include "parsers/mrimmailparsers.h"
#include "parsers/mrimmessageparser.h"
#include "parsers/mrimofflinemessageparser.h"
#include "parsers/mrimrosteraskparser.h"
#include "parsers/mrimstatusparser.h"
#include <zyl/network/check.h>

#include <QBuffer>
#include <QHash>

namespace NZylNetwork::NMailRu {

namespace {

using BodyReaderFactory = std::unique_ptr<CMailRuParser> (*)(XPacket<CMailRuParser>* a_packet);

// Gives each reader's constructor the same function signature, so that the table can hold plain
// function pointers.
template <class Reader> std::unique_ptr<CMailRuParser> make(XPacket<CMailRuParser>* a_packet)
{
    return std::make_unique<Reader>(a_packet);
}

// Command code -> body reader. A login acceptance has nothing to read.
QHash<quint32, BodyReaderFactory> const& bodyReaders()
{
    static QHash<quint32, BodyReaderFactory> const table {
        { kMrimHelloAck, &make<CMrimHelloParser> },
        { kMrimConnectionParams, &make<CMrimHelloParser> },
        { kMrimLoginReject, &make<CMrimLoginRejectParser> },
        { kMrimLogout, &make<CMrimLogoutParser> },
        { kMrimUserStatus, &make<CMrimStatusParser> },
        { kMrimContactList, &make<CMrimContactListParser> },
        { kMrimMessageAck, &make<CMrimMessageParser> },
        { kMrimMessageStatus, &make<CMrimMessageAskParser> },
        { kMrimAddContactAck, &make<CMrimRosterAskParser> },
        { kMrimModifyContactAck, &make<CMrimRosterAskParser> },
        { kMrimOfflineMessageAck, &make<CMrimOfflineMessageParser> },
        { kMrimUserInfo, &make<CMrimContactInfoParser> },
        { kMrimAnketaInfo, &make<CMrimAnketaParser> },
        { kMrimMailboxStatus, &make<CMrimMailBoxStatusParser> },
        { kMrimNewMail, &make<CNewMailParser> },
        { kMrimMailKey, &make<CPopSessionParser> },
        { kMrimFileTransfer, &make<CMrimFileTransferParser> },
        { kMrimFileTransferAck, &make<CMrimFileTransferAckParser> },
    };
    return table;
}

} // namespace

CMrimPacketParser::CMrimPacketParser(XPacket<CMailRuParser>* a_packet)
    : CMailRuParser(a_packet)
{
}

qint64 CMrimPacketParser::parse(QIODevice* a_device)
{
    auto const header = packet()->value<mrim_packet_header_t>(kMrimHeaderValue);
    qint64 const missing = qint64(header.dlen) - buffer().size();
    // Takes no more than the body still lacks, leaving the next packet's bytes in the device. With
    // a dlen of 100, 60 bytes collected and 70 available, it reads 40 and leaves 30.
    QByteArray const taken = a_device->read(qMin(missing, a_device->bytesAvailable()));
    buffer().append(taken);
    // The bytes so far stay in buffer() for the next call. A dlen of 0 passes at once and is
    // decoded as an empty body.
    if (buffer().size() < qint64(header.dlen))
        return taken.size();
    if (buffer().size() > qint64(header.dlen))
        throw CInvalidPacketException(QStringLiteral("Packet too large. ") + ZYL_NETWORK_HERE);
    // The reader sees this packet's bytes alone, so running out of data means the end of the body,
    // not a wait for more.
    QBuffer body(&buffer());
    body.open(QIODevice::ReadOnly);
    parsePacket(&body);
    // Not reached when a reader throws, so a body that failed to decode is not marked completed
    // here.
    packet()->setCompleted();
    return taken.size();
}

void CMrimPacketParser::parsePacket(QIODevice* a_body)
{
    auto const header = packet()->value<mrim_packet_header_t>(kMrimHeaderValue);
    // A command with no table entry adds no child, and its body is left undecoded.
    if (std::unique_ptr<CMailRuParser> reader = parserFor(header, packet()))
        appendChild(std::move(reader));
    // The qualified name matters: a plain parse() would call the override that collects the body.
    CParser::parse(a_body);
}

std::unique_ptr<CMailRuParser> CMrimPacketParser::parserFor(
    mrim_packet_header_t const& a_header, XPacket<CMailRuParser>* a_packet)
{
    // value() gives a null pointer for an unknown command, where operator[] on a changeable hash
    // would add an entry.
    BodyReaderFactory const make = bodyReaders().value(a_header.msg);
    return make ? make(a_packet) : nullptr;
}

QString CMrimPacketParser::readMrimString(QIODevice* a_device)
{
    quint32 const count = read<quint32>(a_device, false);
    return readString(a_device, count);
}

void CMrimPacketParser::readRecordsToEnd(QIODevice* a_body, char const* a_what, std::function<bool()> const& a_readOne)
{
    // The callback must take bytes, return false or throw; returning true without reading would
    // loop forever.
    while (a_body->bytesAvailable() > 0) {
        qint64 const start = a_body->pos();
        try {
            if (!a_readOne())
                return;
        } catch (CInsufficientDataException const&) {
            // Counted from where the failed record began: with a body of 100 bytes and a last
            // record starting at 90, it reports 10. Records read before it are kept, and other
            // exceptions go on to the caller.
            qCDebug(networkLog) << "The last" << a_body->size() - start << "bytes of" << a_what
                                << "form no whole record; they are skipped";
            return;
        }
    }
}

} // namespace NZylNetwork::NMailRu
