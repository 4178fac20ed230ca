/*
 * Decodes a delivered message, whose flags decide what follows the id, flags and sender. A plain
 * text is stored with its charset and format. An authorisation request instead carries Base64 that
 * holds length-prefixed fields, which the helpers above the parser unpack with bounds checks of
 * their own, since that payload is a byte array and not the device.
 */
#include "parsers/mrimmessageparser.h"

#include "mrimconstants.h"

#include <QtEndian>

namespace NZylNetwork::NMailRu {

namespace {

constexpr int kMessageParserCountSize = 4;

// The next length-prefixed field of the payload from a_offset; false, taking
// nothing, when the field does not fit in what is left.
bool takePayloadField(QByteArray const& a_payload, int& a_offset, QByteArray& a_field)
{
    if (a_payload.size() - a_offset < kMessageParserCountSize)
        return false;
    quint32 const length = qFromLittleEndian<quint32>(a_payload.constData() + a_offset);
    // The check above keeps this difference from going below 0, and comparing unsigned rejects a
    // huge length before it is cast to int. With 10 bytes and an offset of 4, a length of 2 fits
    // and 3 does not.
    if (length > quint32(a_payload.size() - a_offset - kMessageParserCountSize))
        return false;
    a_field = a_payload.mid(a_offset + kMessageParserCountSize, int(length));
    a_offset += kMessageParserCountSize + int(length);
    return true;
}

// UTF-16LE without a byte-order mark; an odd last byte is dropped.
QString utf16LeText(QByteArray const& a_bytes)
{
    QString text;
    text.reserve(a_bytes.size() / 2);
    // For 5 bytes the offsets are 0 and 2, giving two characters; at 4 there is no second byte to
    // read.
    for (int offset = 0; offset + 1 < a_bytes.size(); offset += 2)
        text.append(QChar(qFromLittleEndian<quint16>(a_bytes.constData() + offset)));
    return text;
}

} // namespace

qint64 CMrimMessageParser::parse(QIODevice* a_body)
{
    qint64 const before = a_body->bytesAvailable();
    XPacket<CMailRuParser>* const target = packet();
    target->appendValue(read<quint32>(a_body, false), kMrimMessageIdValue);
    quint32 const flags = read<quint32>(a_body, false);
    target->appendValue(flags, kMrimMessageFlagsValue);
    target->appendValue(readMrimString(a_body), kMrimUinValue);
    // Tested first, so this flag wins when a notify or no-text flag is set too.
    if (flags & kMrimFlagAuthorize) {
        readAutorizeMessage(a_body);
    } else if (!(flags & (kMrimFlagNotify | kMrimFlagsWithoutText))) {
        target->appendValue(readMrimString(a_body).toUtf8(), kMrimMessageTextValue);
        // Must name the encoding that toUtf8() produced for the text value.
        target->appendValue(QByteArrayLiteral("UTF-8"), kMrimMessageCharsetValue);
        target->appendValue(QStringLiteral("text/plain"), kMrimMessageFormatValue);
    }
    return before - a_body->bytesAvailable();
}

void CMrimMessageParser::readAutorizeMessage(QIODevice* a_body)
{
    quint32 const count = read<quint32>(a_body, false);
    QByteArray const payload = QByteArray::fromBase64(readRawData(a_body, count));
    // The string count, then the nickname (stepped over), then the text.
    int offset = kMessageParserCountSize;
    QByteArray nickname;
    QByteArray text;
    QString reason;
    // The text can be found only by stepping over the nickname, so a failure at either field
    // leaves the reason empty.
    if (payload.size() >= offset && takePayloadField(payload, offset, nickname)
        && takePayloadField(payload, offset, text))
        reason = utf16LeText(text);
    // Set even when empty. It is a QString here, while parse() stores a QByteArray under the same
    // value name for a plain message.
    packet()->appendValue(reason, kMrimMessageTextValue);
}

} // namespace NZylNetwork::NMailRu
