/*
 * Answers directory requests by searching or changing the users of the World. Directory::answer
 * unwraps the little-endian envelope in TLV 1, reads its sequence and subtype, and passes the rest
 * to the search, look-up or update. Each of them wraps its result in the same kind of envelope,
 * with the request's sequence and SNAC id so that the client can match it. A request that is too
 * short or has an unknown subtype yields an empty list, and the caller sends nothing.
 */
#include "directory.h"

#include <QtEndian>

namespace sandbox::oscar {

namespace {

constexpr quint16 kDirectoryFamily = 0x0015;
constexpr quint16 kDirectoryReply = 0x0003;
// The SNAC flag on each part of a search result but the last.
constexpr quint16 kDirectoryMore = 0x0001;
constexpr quint16 kDirectoryReplyType = 2010;
constexpr quint16 kDirectorySearch = 4000;
constexpr quint16 kDirectoryLookUp = 4240;
constexpr quint16 kDirectoryUpdate = 4050;
constexpr quint16 kDirectorySearchReply = 4020;
constexpr quint16 kDirectoryLookUpReply = 4250;
constexpr quint16 kDirectoryUpdateReply = 4060;
// The search keys are the TLV types that recordOf writes: 50 is 0x0032, 100 is 0x0064 and 120 is
// 0x0078.
constexpr quint16 kDirectoryByNumber = 50;
constexpr quint16 kDirectoryByName = 100;
constexpr quint16 kDirectoryByNickname = 120;
constexpr quint16 kDirectoryEntry = 0x0055;
constexpr char kDirectoryFound = 0x0A;
constexpr char kDirectoryNotFound = 0x14;
// The fixed bytes ahead of a query's page, and of an update's field list.
constexpr int kDirectorySearchPrefix = 28;
constexpr int kDirectoryUpdatePrefix = 26;
// The bytes a reply carries ahead of its number.
constexpr int kDirectoryReplyPadding = 40;
// The TLV 1 of that server's reply, byte for byte.
char const kWhitePagesNotFoundHex[] = "1300a1860100da070100ae01320000000000000000";

// The envelope's numbers are little-endian, while u16 and u32, used for the TLVs and records, are
// big-endian. Mixing the two would swap the bytes.
QByteArray le16(quint16 a_value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(a_value, bytes.data());
    return bytes;
}

QByteArray le32(quint32 a_value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(a_value, bytes.data());
    return bytes;
}

// Does not check bounds: the caller makes sure that two bytes are there.
quint16 readLe16(QByteArray const& a_bytes, int a_offset)
{
    return qFromLittleEndian<quint16>(a_bytes.constData() + a_offset);
}

// A reply's TLV 1: the envelope of a_uin's a_sequence with a_subtype, then a_rest.
QByteArray directoryEnvelope(QString const& a_uin, quint16 a_sequence, quint16 a_subtype, QByteArray const& a_rest)
{
    // Ten bytes stand ahead of a_rest: 4 for the number and 2 each for the type, sequence and
    // subtype. The length written before them does not count its own two bytes. An empty a_uin
    // gives the number 0.
    QByteArray const inner
        = le32(a_uin.toUInt()) + le16(kDirectoryReplyType) + le16(a_sequence) + le16(a_subtype) + a_rest;
    return tlv(0x0001, le16(quint16(inner.size())) + inner);
}

QByteArray textTlv(quint16 a_type, QString const& a_text)
{
    return tlv(a_type, a_text.toUtf8());
}

} // namespace

Directory::Directory(World& a_world)
    : m_world(a_world)
{
}

QByteArray Directory::recordOf(User const& a_user)
{
    // The home address is itself a list of one entry: a count of 1, the entry's length and its
    // TLVs. The city "Rome" makes an 8-byte TLV and so 2 + 2 + 8 = 12 bytes.
    QByteArray const home = u16(1) + [&] {
        QByteArray const city = textTlv(0x006E, a_user.homeCity);
        return u16(quint16(city.size())) + city;
    }();
    QByteArray const tlvs = textTlv(0x0032, a_user.uin) + textTlv(0x0064, a_user.firstName)
        + textTlv(0x006E, a_user.lastName) + textTlv(0x0078, a_user.nickname) + tlv(0x0082, QByteArray(1, '\1'))
        + tlv(0x0096, home);
    // A record has the same shape, a count of 1 and a length, so records can be joined end to end
    // and still be told apart.
    return u16(1) + u16(quint16(tlvs.size())) + tlvs;
}

QList<Snac> Directory::answer(QString const& a_uin, Snac const& a_request)
{
    QByteArray const meta = readTlvs(a_request.body).value(0x0001);
    // length, own number, request type, sequence, subtype
    if (a_request.subtype != 0x0002 || meta.size() < 12)
        return {};
    quint16 const sequence = readLe16(meta, 8);
    quint16 const subtype = readLe16(meta, 10);
    QByteArray const body = meta.mid(12);
    switch (subtype) {
    case kDirectorySearch:
        return search(a_request, sequence, body);
    case kDirectoryLookUp:
        return lookUp(a_request, sequence, body);
    case kDirectoryUpdate:
        return update(a_uin, a_request, sequence, body);
    default:
        return {};
    }
}

QList<Snac> Directory::search(Snac const& a_request, quint16 a_sequence, QByteArray const& a_body)
{
    // This reply is fixed, so it ignores the query and carries neither its sequence nor a result
    // count.
    if (m_whitePagesNotFound)
        return { { kDirectoryFamily, kDirectoryReply, 0, a_request.requestId,
            tlv(0x0001, QByteArray::fromHex(kWhitePagesNotFoundHex)) } };
    // body length, the fixed bytes, page, 1, search TLV length, search TLV
    int const field = 2 + kDirectorySearchPrefix + 6;
    // The search TLV starts at 2 + 28 + 6 = 36, and its type and length must be there, so 40 bytes
    // are the least.
    if (a_body.size() < field + 4)
        return {};
    // The search TLV is big-endian, unlike the envelope around it.
    quint16 const key = readU16(a_body, field);
    QString const text = QString::fromUtf8(a_body.mid(field + 4, readU16(a_body, field + 2)));
    QByteArray records;
    quint32 found = 0;
    for (User const& user : m_world.users()) {
        // Matches are exact and case-sensitive. A name is compared as first and last name with
        // nothing between them.
        bool const match = (key == kDirectoryByNumber && user.uin == text)
            || (key == kDirectoryByNickname && user.nickname == text)
            || (key == kDirectoryByName && user.firstName + user.lastName == text);
        if (match) {
            records += recordOf(user);
            ++found;
        }
    }
    QList<Snac> replies;
    // Rounds up so that m_parts chunks hold everything: 100 bytes in 3 parts give 34, 34 and 32.
    // m_parts must be at least 1. With no match the size is 0 and the parts go out with empty
    // chunks.
    int const partSize = (records.size() + m_parts - 1) / m_parts;
    for (int part = 0; part < m_parts; ++part) {
        // The cut is by bytes and may fall inside a record, so the receiver has to join the chunks
        // before reading them.
        QByteArray const chunk = records.mid(part * partSize, partSize);
        // Each part repeats the total number of matches, not its own share.
        QByteArray const rest = QByteArray(kDirectoryReplyPadding, '\0') + u32(found) + u16(0) + chunk;
        bool const last = part == m_parts - 1;
        replies << Snac { kDirectoryFamily, kDirectoryReply, last ? quint16(0) : kDirectoryMore, a_request.requestId,
            directoryEnvelope(QString(), a_sequence, kDirectorySearchReply, rest) };
    }
    return replies;
}

QList<Snac> Directory::lookUp(Snac const& a_request, quint16 a_sequence, QByteArray const& a_body)
{
    // A body without room for the length gives an empty address.
    QString const address = QString::fromUtf8(a_body.mid(2, a_body.size() < 2 ? 0 : readLe16(a_body, 0)));
    QByteArray answer(1, kDirectoryNotFound);
    for (User const& user : m_world.users()) {
        // Without the first test an empty address would match a user who has no email. The first
        // match wins.
        if (!user.email.isEmpty() && user.email == address) {
            answer = QByteArray(1, kDirectoryFound) + le32(user.uin.toUInt());
            break;
        }
    }
    return { { kDirectoryFamily, kDirectoryReply, 0, a_request.requestId,
        directoryEnvelope(QString(), a_sequence, kDirectoryLookUpReply, answer) } };
}

QList<Snac> Directory::update(QString const& a_uin, Snac const& a_request, quint16 a_sequence, QByteArray const& a_body)
{
    // the length of the 0x0FD2 TLV, the fixed bytes, the 0x0003 TLV of entries
    int const list = 2 + kDirectoryUpdatePrefix;
    // The entry list's type and length start at 2 + 26 = 28, so 32 bytes are needed to read them.
    if (a_body.size() < list + 4)
        return {};
    QByteArray const entries = a_body.mid(list + 4, readLe16(a_body, list + 2));
    QStringList texts;
    // An entry is a little-endian type and length, then the text. An entry with a 3-byte text
    // moves the offset by 7. If the last one is cut short, the text that is there is taken and the
    // loop ends.
    for (int offset = 0; offset + 4 <= entries.size();) {
        int const length = readLe16(entries, offset + 2);
        // Entries of other types are stepped over by their length.
        if (readLe16(entries, offset) == kDirectoryEntry)
            texts << QString::fromUtf8(entries.mid(offset + 4, length));
        offset += 4 + length;
    }
    // The new texts replace the old ones as a whole, so a list without entries clears them.
    if (User* const user = m_world.user(a_uin))
        user->infoEntries = texts;
    // The envelope carries the sender's own number here, where search and look-up replies carry 0.
    return { { kDirectoryFamily, kDirectoryReply, 0, a_request.requestId,
        directoryEnvelope(a_uin, a_sequence, kDirectoryUpdateReply, QByteArray(1, kDirectoryFound)) } };
}

} // namespace sandbox::oscar
