/*
 * Runs a signed-on session over FLAP frames. A channel 1 frame trades its cookie for a uin, and
 * until that succeeds the connection's SNACs are ignored. After that onFrame offers each SNAC to
 * the session handler, the messaging world, the service handler and the list handler, in that
 * order, and stops at the first that takes it. Status, presence and list edits are written to the
 * shared World, which the replies and pushes are built from. The setters' flags are read when a
 * request arrives, so a change to one affects the next request.
 */
#include "bosserver.h"

#include "loginserver.h"

#include <QTcpSocket>

#include <algorithm>

namespace sandbox::oscar {

namespace {

constexpr quint16 kListFamily = 0x0013;
constexpr quint16 kListRequest = 0x0004;
constexpr quint16 kListReply = 0x0006;
constexpr quint16 kAdd = 0x0008;
constexpr quint16 kChange = 0x0009;
constexpr quint16 kDelete = 0x000A;
constexpr quint16 kEditAck = 0x000E;
constexpr quint16 kListUnchanged = 0x000F;
// A SNAC flag, not a subtype: it is set on each list part but the last.
constexpr quint16 kMoreParts = 0x0001;
// Room left in a FLAP frame for the SNAC header and the list's own fields.
constexpr int kListPartBytes = 0xFFFF - 64;
constexpr quint16 kGroupType = 1;
// The top bit keeps the server's own numbering apart from the request ids that replies echo.
constexpr quint32 kUnsolicitedFlag = 0x80000000;
constexpr quint16 kStatusTlv = 0x0006;
constexpr quint16 kExtendedStatusTlv = 0x001D;
constexpr quint16 kSignedOnElsewhere = 0x0001;

// The families the server offers in 01/03.
quint16 const kFamilies[] = { 0x0001, 0x0002, 0x0003, 0x0004, 0x0009, 0x000B, 0x0013, 0x0015 };

// One rate class (1) with its parameters, and its group naming 01/06.
QByteArray rateTable()
{
    // Eight 32-bit values and one zero byte, 33 bytes.
    QByteArray const parameters = u32(80) + u32(2500) + u32(2000) + u32(1500) + u32(1000) + u32(2500) + u32(6000)
        + u32(0) + QByteArray(1, '\0');
    // The counts come ahead of what they count: one class, its id 1 and its parameters, then group
    // 1 with one family and subtype pair. The table is 2 + 2 + 33 + 8 = 45 bytes, so a cut of 45
    // or more leaves it whole.
    return u16(1) + u16(1) + parameters + u16(1) + u16(1) + u16(0x0001) + u16(0x0006);
}

// One row of the tables that onSessionSnac searches: a request's family and subtype, the reply's,
// and the reply body in hex. Rows of kTaken use only the first two fields.
struct Answer
{
    quint16 family;
    quint16 subtype;
    quint16 replyFamily;
    quint16 replySubtype;
    char const* bodyHex;
};

// The rights requests, answered with plausible limits the client does not read.
Answer const kRightsAnswers[] = {
    { 0x0013, 0x0002, 0x0013, 0x0003, "000400140190" },
    { 0x0002, 0x0002, 0x0002, 0x0003, "000100020400" },
    { 0x0003, 0x0002, 0x0003, 0x0003, "000100020258" },
    { 0x0004, 0x0004, 0x0004, 0x0005, "000200000003" },
    { 0x0009, 0x0002, 0x0009, 0x0003, "000100020080" },
};

// Taken without an answer.
Answer const kTaken[] = {
    { 0x0001, 0x0008, 0, 0, "" },
    { 0x0013, 0x0007, 0, 0, "" },
    { 0x0002, 0x0004, 0, 0, "" },
    { 0x0004, 0x0002, 0, 0, "" },
};
// The sign-on frame has these bytes ahead of its TLVs; readTlvs must start after them.
constexpr int kSignonVersionSize = 4;

// The status text and mood of the BART items of a status SNAC.
void readExtendedStatus(QByteArray const& a_items, User& a_user)
{
    // An item is a 16-bit type, a flags byte that is skipped, a length byte and the data. For 00
    // 02 00 04 00 02 68 69 the type is 2 and the data 4 bytes long; its own 16-bit length of 2
    // then gives the text "hi", and at moves to 8.
    int at = 0;
    while (at + 4 <= a_items.size()) {
        quint16 const type = readU16(a_items, at);
        // Without the cast a length above 127 could come out negative where char is signed.
        int const length = quint8(a_items.at(at + 3));
        QByteArray const data = a_items.mid(at + 4, length);
        at += 4 + length;
        // mid() shortens the data when the item runs past the end. Such an item is dropped, while
        // what earlier items set stays.
        if (data.size() < length)
            return;
        // The text has a second length inside the data, so two bytes must be there before it is
        // read. A field whose item is absent keeps its old value.
        if (type == 0x0002 && data.size() >= 2)
            a_user.statusText = QString::fromUtf8(data.mid(2, readU16(data, 0)));
        else if (type == 0x000E)
            a_user.mood = QString::fromUtf8(data);
    }
}

// A group is known by its group id, any other item by its group and item ids.
bool sameItem(ListItem const& a_left, ListItem const& a_right)
{
    // The type must match too, so a group and a contact with the same group id stay distinct. For
    // a group the item id is ignored.
    return a_left.type == a_right.type && a_left.groupId == a_right.groupId
        && (a_left.type == kGroupType || a_left.itemId == a_right.itemId);
}

} // namespace

// The callback lets the messaging world reach users by uin without knowing connections. It
// captures this, and FrameServer, which holds the clients sendTo walks, is constructed before it.
BosServer::BosServer(World& a_world, LoginServer& a_login, QObject* a_parent)
    : FrameServer(a_parent)
    , m_world(a_world)
    , m_login(a_login)
    , m_messaging(a_world, [this](QString const& a_uin, Snac const& a_snac) { sendTo(a_uin, a_snac); })
    , m_directory(a_world)
{
}

QByteArray BosServer::itemBytes(ListItem const& a_item)
{
    QByteArray tlvs;
    for (auto entry = a_item.tlvs.begin(); entry != a_item.tlvs.end(); ++entry)
        tlvs += tlv(entry.key(), entry.value());
    // nameBytes is set when a name was not valid UTF-8; writing it back unchanged keeps such a
    // name byte for byte.
    QByteArray const name = a_item.nameBytes.isEmpty() ? a_item.name.toUtf8() : a_item.nameBytes;
    // The name's length counts bytes, not characters. A name "ab" without TLVs gives 2 + 2 + 2 + 2
    // + 2 + 2 = 12 bytes.
    return u16(quint16(name.size())) + name + u16(a_item.groupId) + u16(a_item.itemId) + u16(a_item.type)
        + u16(quint16(tlvs.size())) + tlvs;
}

QByteArray BosServer::listPartBody(QList<QByteArray> const& a_items, quint32 a_stamp)
{
    QByteArray body = QByteArray(1, '\0') + u16(quint16(a_items.size()));
    for (QByteArray const& item : a_items)
        body += item;
    return body + u32(a_stamp);
}

QList<ListItem> BosServer::readItems(QByteArray const& a_bytes)
{
    QList<ListItem> items;
    int offset = 0;
    while (offset + 2 <= a_bytes.size()) {
        int const nameLength = readU16(a_bytes, offset);
        // Offset of the four 16-bit fields after the name: group id, item id, type and TLV length.
        // With a 2-byte name at offset 0 it is 4, and without TLVs the next item starts at 12.
        int const fixed = offset + 2 + nameLength;
        if (fixed + 8 > a_bytes.size())
            break;
        int const tlvLength = readU16(a_bytes, fixed + 6);
        // The TLV length is checked before anything is stored, so a cut item never enters the list
        // half read.
        if (fixed + 8 + tlvLength > a_bytes.size())
            break;
        ListItem item;
        QByteArray const name = a_bytes.mid(offset + 2, nameLength);
        item.name = QString::fromUtf8(name);
        // Decoding replaces invalid bytes, so a name that does not encode back to the same bytes
        // is kept raw as well, for itemBytes to write.
        if (item.name.toUtf8() != name)
            item.nameBytes = name;
        item.groupId = readU16(a_bytes, fixed);
        item.itemId = readU16(a_bytes, fixed + 2);
        item.type = readU16(a_bytes, fixed + 4);
        item.tlvs = readTlvs(a_bytes.mid(fixed + 8, tlvLength));
        items << item;
        offset = fixed + 8 + tlvLength;
    }
    return items;
}

void BosServer::onFrame(Client& a_client, Frame const& a_frame, Snac const* a_snac)
{
    // The handlers in the last condition do their work as it is evaluated, and && stops at the
    // first that returns true. Their order therefore decides who gets a SNAC: the rights requests
    // of the messaging families are answered by onSessionSnac before m_messaging sees them. A SNAC
    // that nobody takes gets no reply.
    if (a_frame.channel == 4) {
        close(a_client);
    } else if (a_frame.channel == 1) {
        onSignOn(a_client, a_frame);
    } else if (a_snac && !a_client.uin.isEmpty() && !onSessionSnac(a_client, *a_snac)
        && !m_messaging.onSnac(a_client.uin, *a_snac, [&](Snac const& a_reply) { sendSnac(a_client, a_reply); })
        && !onServiceSnac(a_client, *a_snac) && a_snac->family == kListFamily) {
        onListSnac(a_client, *a_snac);
    }
}

void BosServer::onDisconnected(Client& a_client)
{
    if (a_client.uin.isEmpty())
        return;
    // While another connection is signed on with the same uin the user stays online. This covers
    // the older session that onSignOn closes: by then the new one already has the uin.
    for (Client const* other : clients()) {
        if (other != &a_client && other->uin == a_client.uin)
            return;
    }
    User* const user = m_world.user(a_client.uin);
    // A client that leaves after sign-on but before 01/02 was never online, so no sign-off is
    // announced.
    if (!user || !user->online)
        return;
    // Cleared before the messaging world is told, so that it works from the new state.
    user->online = false;
    m_messaging.onSignedOff(a_client.uin);
}

void BosServer::reply(
    Client& a_client, Snac const& a_request, quint16 a_family, quint16 a_subtype, QByteArray const& a_body)
{
    sendSnac(a_client, { a_family, a_subtype, 0, a_request.requestId, a_body });
}

void BosServer::sendUnsolicited(Client& a_client, quint16 a_family, quint16 a_subtype, QByteArray const& a_body)
{
    // The counter is shared by all connections and raised before use, so the first id is
    // 0x80000001.
    sendSnac(a_client, { a_family, a_subtype, 0, kUnsolicitedFlag | ++m_unsolicited, a_body });
}

void BosServer::sendMotd(Client& a_client)
{
    sendUnsolicited(a_client, 0x0001, 0x0013, u16(0x0004) + tlv(0x000B, "Welcome to the stand-in."));
}

QByteArray BosServer::selfInfo(Client const& a_client, quint32 a_address) const
{
    User const* const user = m_world.user(a_client.uin);
    QByteArray const uin = a_client.uin.toLatin1();
    QByteArray const tlvs = tlv(0x0001, u16(0x0050)) + tlv(kStatusTlv, u32(user ? user->status : 0))
        + tlv(0x000A, u32(a_address)) + tlv(0x000F, u32(0)) + tlv(0x0003, u32(0));
    // The 5 is the number of TLVs joined above and must change with them. An unknown user is
    // described with status 0.
    return QByteArray(1, char(uin.size())) + uin + u16(0) + u16(5) + tlvs;
}

bool BosServer::onSessionSnac(Client& a_client, Snac const& a_snac)
{
    // May be null for a uin the world does not know. The requests are still answered then, but
    // nothing is stored.
    User* const user = m_world.user(a_client.uin);
    auto const is
        = [&](quint16 a_family, quint16 a_subtype) { return a_snac.family == a_family && a_snac.subtype == a_subtype; };
    if (is(0x0001, 0x0017)) {
        // The client's own version list is sent back, which accepts every version it asked for.
        reply(a_client, a_snac, 0x0001, 0x0018, a_snac.body);
        if (!m_noMotd && !m_lateMotd)
            sendMotd(a_client);
    } else if (is(0x0001, 0x0006)) {
        QByteArray const table = rateTable();
        reply(a_client, a_snac, 0x0001, 0x0007, m_rateReplyCut < 0 ? table : table.left(m_rateReplyCut));
    } else if (is(0x0001, 0x000E)) {
        reply(a_client, a_snac, 0x0001, 0x000F, selfInfo(a_client));
    } else if (is(0x0001, 0x001E)) {
        Tlvs const tlvs = readTlvs(a_snac.body);
        // Two big-endian halves make the 32-bit value: 0x0001 and 0x0020 give 0x00010020. A TLV of
        // another size leaves the status alone.
        if (user && tlvs.contains(kStatusTlv) && tlvs.value(kStatusTlv).size() == 4)
            user->status = quint32(readU16(tlvs.value(kStatusTlv), 0)) << 16 | readU16(tlvs.value(kStatusTlv), 2);
        if (user && tlvs.contains(kExtendedStatusTlv))
            readExtendedStatus(tlvs.value(kExtendedStatusTlv), *user);
        // The unsolicited form wins when both flags are set. The status is stored by now, so
        // selfInfo reports the new one.
        if (m_statusAnsweredUnsolicited)
            sendUnsolicited(a_client, 0x0001, 0x000F, selfInfo(a_client));
        else if (!m_statusUnanswered)
            reply(a_client, a_snac, 0x0001, 0x000F, selfInfo(a_client));
        if (m_addressAfterStatus != 0)
            sendUnsolicited(a_client, 0x0001, 0x000F, selfInfo(a_client, m_addressAfterStatus));
        m_messaging.onStatusChanged(a_client.uin);
    } else if (is(0x0001, 0x0002)) {
        // Snacs held for this uin until the client was ready go out first, ahead of 0B/02 and a
        // late message of the day.
        for (Snac const& early : m_messaging.takeEarly(a_client.uin))
            sendSnac(a_client, early);
        if (!m_noReadyReport)
            reply(a_client, a_snac, 0x000B, 0x0002, QByteArray());
        if (m_lateMotd)
            sendMotd(a_client);
        if (user) {
            // Presence and address are set before onSignedOn, which announces the user from them.
            // The address is the connection's peer, or 0 if it has no IPv4 form.
            user->online = true;
            user->address = a_client.socket->peerAddress().toIPv4Address();
            m_messaging.onSignedOn(a_client.uin);
        }
    } else {
        for (Answer const& answer : kRightsAnswers) {
            if (is(answer.family, answer.subtype)) {
                reply(a_client, a_snac, answer.replyFamily, answer.replySubtype, QByteArray::fromHex(answer.bodyHex));
                return true;
            }
        }
        for (Answer const& taken : kTaken) {
            if (is(taken.family, taken.subtype))
                return true;
        }
        // Not a session SNAC: onFrame goes on to the messaging world.
        return false;
    }
    return true;
}

void BosServer::onSignOn(Client& a_client, Frame const& a_frame)
{
    // A short frame or a missing cookie TLV gives an empty cookie, which is refused without asking
    // the login server.
    QByteArray const cookie = readTlvs(a_frame.body.mid(kSignonVersionSize)).value(kCookieTlv);
    a_client.uin = cookie.isEmpty() ? QString() : m_login.takeCookie(cookie);
    if (a_client.uin.isEmpty()) {
        // An empty channel 4 frame tells the client that the sign-on failed before the connection
        // closes.
        send(a_client, 4, QByteArray());
        close(a_client);
        return;
    }
    // A second sign-on of a uin ends the older session: "signed on elsewhere".
    for (Client* older : clients()) {
        if (older != &a_client && older->uin == a_client.uin) {
            send(*older, 4, tlv(0x0009, u16(kSignedOnElsewhere)));
            close(*older);
        }
    }
    QByteArray families;
    for (quint16 const family : kFamilies)
        families += u16(family);
    sendUnsolicited(a_client, 0x0001, 0x0003, families);
}

void BosServer::onListSnac(Client& a_client, Snac const& a_snac)
{
    if (a_snac.subtype == kListRequest) {
        sendList(a_client, a_snac.requestId);
        return;
    }
    if (a_snac.subtype != kAdd && a_snac.subtype != kChange && a_snac.subtype != kDelete)
        return;
    // One 16-bit code per item, in the order of the request; refused items get theirs too, since
    // the client matches codes by position.
    QByteArray codes;
    for (ListItem const& item : readItems(a_snac.body)) {
        quint16 code = m_editResult;
        // A counted refusal overrides m_editResult. After refuseDeletions(1, 5), two deletions in
        // one SNAC are answered with 5 and 0, and only the second is applied.
        if (a_snac.subtype == kDelete && m_refusedDeletions > 0) {
            --m_refusedDeletions;
            code = m_deletionRefusal;
        }
        if (code == 0)
            apply(a_client.uin, a_snac.subtype, item);
        codes += u16(code);
    }
    sendSnac(a_client, { kListFamily, kEditAck, 0, a_snac.requestId, codes });
}

void BosServer::sendList(Client& a_client, quint32 a_requestId)
{
    if (m_unchanged) {
        sendSnac(a_client, { kListFamily, kListUnchanged, 0, a_requestId, u32(0) });
        return;
    }
    User const* user = m_world.user(a_client.uin);
    QList<ListItem> const items = user ? user->list : QList<ListItem>();
    int first = 0;
    // Runs at least once, so an empty list still gets a reply. Five items at a part size of 2 go
    // out as 2, 2 and 1, the first two parts flagged kMoreParts.
    do {
        // A part ends at the set count of items, or before it would
        // outgrow what the FLAP frame's 16-bit length can carry.
        QList<QByteArray> partItems;
        int partBytes = 0;
        while (first < items.size() && (m_partSize <= 0 || partItems.size() < m_partSize)) {
            QByteArray const bytes = itemBytes(items[first]);
            // The first item of a part is taken whatever its size; otherwise first would not
            // advance and the loop would not end.
            if (!partItems.isEmpty() && partBytes + bytes.size() > kListPartBytes)
                break;
            partItems << bytes;
            partBytes += bytes.size();
            ++first;
        }
        bool const last = first >= items.size();
        sendSnac(a_client,
            { kListFamily, kListReply, last ? quint16(0) : kMoreParts, a_requestId,
                listPartBody(partItems, user ? user->listStamp : 0) });
    } while (first < items.size());
}

void BosServer::apply(QString const& a_uin, quint16 a_subtype, ListItem const& a_item)
{
    User* user = m_world.user(a_uin);
    if (!user)
        return;
    QList<ListItem>& list = user->list;
    auto const stored
        = std::find_if(list.begin(), list.end(), [&](ListItem const& a_stored) { return sameItem(a_stored, a_item); });
    // Deleting an item that is not stored does nothing. Add and change act alike: a match is
    // replaced in place, and an item without one is appended.
    if (a_subtype == kDelete) {
        if (stored != list.end())
            list.erase(stored);
    } else if (stored != list.end()) {
        *stored = a_item;
    } else {
        list << a_item;
    }
}

void BosServer::sendTo(QString const& a_uin, Snac const& a_snac)
{
    for (Client* client : clients()) {
        if (client->uin == a_uin)
            sendSnac(*client, a_snac);
    }
}

void BosServer::push(QString const& a_uin, quint16 a_subtype, ListItem const& a_item, quint32 a_requestId)
{
    // The world changes first, so a list requested after the push already has the edit. The edit
    // result and refusals that clients meet do not apply here.
    apply(a_uin, a_subtype, a_item);
    sendTo(a_uin, { kListFamily, a_subtype, 0, a_requestId, itemBytes(a_item) });
}

} // namespace sandbox::oscar
