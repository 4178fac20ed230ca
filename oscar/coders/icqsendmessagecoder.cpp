/*
 * Builds the body of an outgoing text message inside out: writeMessageBlock first makes the nested
 * parts, then write puts cookie, channel, recipient and TLVs around them. The inner block has to
 * be complete before the outer TLV, since a TLV's length precedes its value.
 */
#include "coders/icqsendmessagecoder.h"

#include <zyl/network/check.h>

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kSendChannel = 0x0001;
constexpr unsigned short kSendTextTlv = 0x0002;
constexpr unsigned short kAcknowledgeTlv = 0x0003;
constexpr unsigned short kStoreOfflineTlv = 0x0006;
constexpr unsigned short kFeaturesPart = 0x0501;
constexpr unsigned short kTextPart = 0x0101;
constexpr unsigned short kSendUnicode = 0x0002;
// The text and its header must fit the text part's length word.
constexpr int kLargestSentText = 0xFFFF - 4;

} // namespace

qint64 CIcqSendMessageCoder::write(QIODevice* a_device)
{
    quint64 const cookie = packet()->value<quint64>(NValues::Cookie);
    QByteArray const uin = packet()->value<QString>(NValues::Uin).toUtf8();
    QByteArray const text = packet()->value<QByteArray>(NValues::MessageText);
    // The check stands before the first output, so a refused message leaves a_device untouched.
    // 65531 text bytes give a part length of 65535, the largest a word holds; the limit on uin
    // comes from its single length byte.
    if (text.size() > kLargestSentText || uin.size() > 0xFF)
        throw CInvalidPacketException(QStringLiteral("A message too long for its SNAC. ") + ZYL_NETWORK_HERE);
    QByteArray const block = writeMessageBlock(text);
    return writeSnacData(a_device, gather([&](QIODevice* a_body) {
        writeInteger(a_body, cookie, true);
        writeInteger(a_body, kSendChannel, true);
        writeInteger(a_body, quint8(uin.size()), true);
        a_body->write(uin);
        writeTlvRawData(a_body, kSendTextTlv, block);
        writeTlvEmpty(a_body, kAcknowledgeTlv);
        writeTlvEmpty(a_body, kStoreOfflineTlv);
    }));
}

QByteArray CIcqSendMessageCoder::writeMessageBlock(QByteArray const& a_text) const
{
    return gather([&](QIODevice* a_block) {
        writeInteger(a_block, kFeaturesPart, true);
        writeInteger(a_block, quint16(2), true);
        a_block->write("\x01\x06", 2);
        writeInteger(a_block, kTextPart, true);
        // The length also counts the two words after it: 10 bytes of text give 14, an empty text
        // 4.
        writeInteger(a_block, quint16(a_text.size() + 4), true);
        writeInteger(a_block, kSendUnicode, true);
        writeInteger(a_block, quint16(0), true);
        a_block->write(a_text);
    });
}

} // namespace NZylNetwork::NOscar
