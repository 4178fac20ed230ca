#pragma once

#include "parsers/snacparser.h"

#include <QByteArray>

#include <optional>

namespace NZylNetwork::NOscar {

// The incoming message 04/07: the header (Cookie, Channel, the sender's
// Uin), the sender's user information, the channel-1 text, the channel-2
// rendezvous with its ICQ message block or file offer, and the Timestamp of
// a stored message. Every TLV is read inside its own length, so that one
// that lies about its size cuts only itself. A body cut short keeps what was
// read before the cut.
class CMessageParser : public CSnacParser
{
public:
    using CSnacParser::CSnacParser;

    qint64 parse(QIODevice* a_body) override;

private:
    void extractUserInfo(QIODevice* a_body);
    void extractChannel1Message(QIODevice* a_value);
    void extractRendezVouzData(QIODevice* a_value);
    void parseServiceData(QIODevice* a_value);
    // The little-endian ICQ message block of a channel-2 text.
    void extractChannel2Message(QIODevice* a_value);
    void readFileOffer(QIODevice* a_value);
    // The offered name as Items, in the encoding the Charset read so far
    // names; TLV 0x2712 may come after the offer.
    void storeOfferedName();
    void readTransferSize(QByteArray const& a_value);

    std::optional<QByteArray> m_offeredName;
};

} // namespace NZylNetwork::NOscar
