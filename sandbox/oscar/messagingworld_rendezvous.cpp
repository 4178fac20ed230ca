// The relay of file-transfer rendezvous between two users, with the
// switches that tests turn.
#include "messagingworld.h"

#include <QList>
#include <QPair>
#include <QtEndian>

#include <utility>

namespace sandbox::oscar {

namespace {

constexpr quint16 kRelayFamily = 0x0004;
constexpr quint16 kRelayIncoming = 0x0007;
// Message type, cookie and capability ahead of the block's TLVs.
constexpr int kRelayBlockHeader = 26;
constexpr quint16 kRelayProposal = 0;
constexpr quint16 kRelayAccept = 2;

// Eight bytes with the most significant first, so 0x0102 comes out as six zero bytes, then 01 02.
QByteArray relayU64(quint64 a_value)
{
    QByteArray bytes(8, '\0');
    qToBigEndian(a_value, bytes.data());
    return bytes;
}

} // namespace

// The block is recorded as it came, before any switch is looked at, so a held accept and one for
// an offline user are in the record too. A held accept also keeps its original bytes, and is
// rewritten at the release with the switches set by then.
void MessagingWorld::relayRendezvous(
    QString const& a_from, QString const& a_to, quint64 a_cookie, QByteArray const& a_block)
{
    m_rendezvous << RelayedRendezvous { a_from, a_to, a_cookie, a_block };
    // The size is tested before the type is read, because readU16 does not check bounds; a block
    // too short for its header is never held.
    if (m_acceptsHeld && a_block.size() >= kRelayBlockHeader && readU16(a_block, 0) == kRelayAccept)
        m_heldAccepts << m_rendezvous.last();
    else if (isOnline(a_to))
        injectRendezvous(a_from, a_to, a_cookie, rewrittenRendezvous(a_block));
    if (m_rendezvousWatcher)
        m_rendezvousWatcher(m_rendezvous.last());
}

void MessagingWorld::releaseAccepts()
{
    m_acceptsHeld = false;
    // The exchange empties the member before the first send, so the loop walks a list of its own.
    // An accept whose recipient has gone offline by now is dropped.
    for (RelayedRendezvous const& accept : std::exchange(m_heldAccepts, {})) {
        if (isOnline(accept.to))
            injectRendezvous(accept.from, accept.to, accept.cookie, rewrittenRendezvous(accept.block));
    }
}

QList<QPair<quint16, QByteArray>> MessagingWorld::rendezvousTlvs(QByteArray const& a_block)
{
    QList<QPair<quint16, QByteArray>> tlvs;
    for (int at = kRelayBlockHeader; at + 4 <= a_block.size();) {
        quint16 const length = readU16(a_block, at + 2);
        // A length that runs past the block yields the bytes that are left, and the next step then
        // ends the loop. With a 4-byte value at 26, the next TLV starts at 34.
        tlvs << qMakePair(readU16(a_block, at), a_block.mid(at + 4, length));
        at += 4 + length;
    }
    return tlvs;
}

void MessagingWorld::injectRendezvous(
    QString const& a_from, QString const& a_to, quint64 a_cookie, QByteArray const& a_block)
{
    QByteArray const name = a_from.toUtf8();
    // The length of the name goes out as one byte, so the name must fit in 255 bytes of UTF-8.
    QByteArray const body = relayU64(a_cookie) + u16(2) + QByteArray(1, char(name.size())) + name + u16(0) + u16(0)
        + tlv(0x0005, a_block);
    sendUnsolicited(a_to, kRelayFamily, kRelayIncoming, body);
}

QByteArray MessagingWorld::rewrittenRendezvous(QByteArray const& a_block) const
{
    if (a_block.size() < kRelayBlockHeader)
        return a_block;
    if (readU16(a_block, 0) == kRelayAccept)
        return m_senderAddress ? a_block + tlv(0x0004, u32(*m_senderAddress)) : a_block;
    if (readU16(a_block, 0) != kRelayProposal)
        return a_block;
    // The whole list is searched for 0x0010 before anything is written, since that TLV may come
    // after the port it protects.
    QList<QPair<quint16, QByteArray>> const tlvs = rendezvousTlvs(a_block);
    bool viaProxy = false;
    for (auto const& [type, value] : tlvs)
        viaProxy = viaProxy || type == 0x0010;
    // Only a direct proposal has its port rewritten: the proxy's is left.
    QByteArray rewritten = a_block.left(kRelayBlockHeader);
    for (auto const& [type, value] : tlvs) {
        if (m_relayedPort && !viaProxy && type == 0x0005)
            rewritten += tlv(type, u16(*m_relayedPort));
        else if (m_relayedPort && !viaProxy && type == 0x0017)
            rewritten += tlv(type, u16(quint16(~*m_relayedPort)));
        else
            rewritten += tlv(type, value);
    }
    if (m_senderAddress && !viaProxy)
        rewritten += tlv(0x0004, u32(*m_senderAddress));
    return rewritten;
}

} // namespace sandbox::oscar
