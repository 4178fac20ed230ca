#pragma once

#include <QByteArray>
#include <QList>

namespace transferbytes {

// One TLV of a rendezvous block, in the order it came.
struct BlockTlv
{
    quint16 type = 0;
    QByteArray value;
};

// The TLVs of a rendezvous block after its message type, cookie and capability.
QList<BlockTlv> blockTlvs(QByteArray const& a_block);
QList<quint16> blockTypes(QByteArray const& a_block);
// The value of the first TLV of a_type; null when there is none.
QByteArray blockValue(QByteArray const& a_block, quint16 a_type);

// The accept a recipient's client sends for a_cookie once it is connected:
// message type 2, the cookie, the file-send capability and TLV 0x0012.
QByteArray acceptBlock(quint64 a_cookie);

quint16 be16(QByteArray const& a_bytes, int a_at = 0);
quint32 be32(QByteArray const& a_bytes, int a_at = 0);
quint64 be64(QByteArray const& a_bytes, int a_at = 0);

} // namespace transferbytes
