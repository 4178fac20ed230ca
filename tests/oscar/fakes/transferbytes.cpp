/*
 * Composes the accept block of a file transfer and takes rendezvous blocks apart for checking.
 * blockTlvs() does the walking, and blockTypes() and blockValue() build on it. The be readers
 * return 0 instead of reading past the end, so a 0 may also mean too few bytes.
 */
#include "oscar/fakes/transferbytes.h"

#include <QtEndian>

namespace transferbytes {

namespace {

// Message type 2, cookie 8 and capability 16 bytes make 26.
constexpr int kBlockHeaderBytes = 26;

} // namespace

QByteArray acceptBlock(quint64 a_cookie)
{
    QByteArray block(10, '\0');
    qToBigEndian<quint16>(2, block.data());
    qToBigEndian<quint64>(a_cookie, block.data() + 2);
    return block + QByteArray::fromHex("094613434C7F11D18222444553540000") + QByteArray::fromHex("001200020002");
}

quint16 be16(QByteArray const& a_bytes, int a_at)
{
    return a_bytes.size() < a_at + 2 ? 0 : qFromBigEndian<quint16>(a_bytes.constData() + a_at);
}

quint32 be32(QByteArray const& a_bytes, int a_at)
{
    return a_bytes.size() < a_at + 4 ? 0 : qFromBigEndian<quint32>(a_bytes.constData() + a_at);
}

quint64 be64(QByteArray const& a_bytes, int a_at)
{
    return a_bytes.size() < a_at + 8 ? 0 : qFromBigEndian<quint64>(a_bytes.constData() + a_at);
}

QList<BlockTlv> blockTlvs(QByteArray const& a_block)
{
    QList<BlockTlv> tlvs;
    // A TLV needs its 4 header bytes to be taken. A value cut short is kept with the bytes
    // present, and the step past the end stops the loop.
    for (int at = kBlockHeaderBytes; at + 4 <= a_block.size();) {
        quint16 const length = be16(a_block, at + 2);
        tlvs << BlockTlv { be16(a_block, at), a_block.mid(at + 4, length) };
        at += 4 + length;
    }
    return tlvs;
}

QList<quint16> blockTypes(QByteArray const& a_block)
{
    QList<quint16> types;
    for (BlockTlv const& tlv : blockTlvs(a_block))
        types << tlv.type;
    return types;
}

QByteArray blockValue(QByteArray const& a_block, quint16 a_type)
{
    for (BlockTlv const& tlv : blockTlvs(a_block)) {
        // An empty value is returned as non-null, so that null is left to mean that the type is
        // absent.
        if (tlv.type == a_type)
            return tlv.value.isNull() ? QByteArray("") : tlv.value;
    }
    return QByteArray();
}

} // namespace transferbytes
