/*
 * Carries texts, typing notices, authorisations and presence between the users of the World.
 * onSnac sorts a client's SNAC to its handler, which answers the sender through a_reply and
 * reaches other users through sendUnsolicited and the m_sendTo callback. Texts for users who are
 * away wait in m_stored until they ask for them. The sign-on, status and sign-off calls turn the
 * contact lists into presence updates, and the inject methods send the same kinds of SNAC without
 * a client having caused them.
 */
#include "messagingworld.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QtEndian>

#include <algorithm>

namespace sandbox::oscar {

namespace {

constexpr quint16 kBuddyFamily = 0x0003;
constexpr quint16 kMessagingFamily = 0x0004;
constexpr quint16 kAuthorisationFamily = 0x0013;
// The high bit keeps the ids of unsolicited SNACs apart from request ids a client counts up from
// low numbers.
constexpr quint32 kMessagingUnsolicited = 0x80000000;
constexpr quint16 kMessagingErrorCode = 0x0004;
constexpr quint16 kMessageDataTlv = 0x0002;
constexpr quint16 kAckWantedTlv = 0x0003;
constexpr quint16 kRendezvousBlockTlv = 0x0005;
constexpr quint16 kStoreTlv = 0x0006;
constexpr quint16 kSentAtTlv = 0x0016;
constexpr quint16 kAwaitingTlv = 0x0066;
constexpr quint16 kBuddyItem = 0;
// The file-send capability, as the stand-in writes it.
QUuid const kFileSendCapability { 0x09461343, 0x4C7F, 0x11D1, 0x82, 0x22, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00 };

// Reads what a client sent; a read past the end leaves ok false and yields zeros.
class MessagingReader
{
public:
    explicit MessagingReader(QByteArray const& a_bytes)
        : m_bytes(a_bytes)
    {
    }

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_at >= m_bytes.size(); }
    QByteArray take(int a_length)
    {
        // A failed read moves to the end, so loops on atEnd stop. It still returns a_length zeros,
        // because the integer readers below take their bytes without checking the size.
        if (a_length < 0 || m_at + a_length > m_bytes.size()) {
            m_ok = false;
            m_at = m_bytes.size();
            return QByteArray(qMax(0, a_length), '\0');
        }
        QByteArray const taken = m_bytes.mid(m_at, a_length);
        m_at += a_length;
        return taken;
    }
    quint8 u8() { return quint8(take(1).at(0)); }
    quint16 u16() { return qFromBigEndian<quint16>(take(2).constData()); }
    quint32 u32() { return qFromBigEndian<quint32>(take(4).constData()); }
    quint64 u64() { return qFromBigEndian<quint64>(take(8).constData()); }
    // A name behind its one-byte length.
    QString name() { return QString::fromUtf8(take(u8())); }

private:
    QByteArray m_bytes;
    int m_at = 0;
    bool m_ok = true;
};

QByteArray messagingU64(quint64 a_value)
{
    QByteArray bytes(8, '\0');
    qToBigEndian(a_value, bytes.data());
    return bytes;
}

QByteArray messagingName(QString const& a_uin)
{
    // Cut to 255 bytes, the most the length byte can state.
    QByteArray const bytes = a_uin.toUtf8().left(0xFF);
    return QByteArray(1, char(bytes.size())) + bytes;
}

QByteArray guidBytes(QUuid const& a_guid)
{
    return a_guid.toRfc4122();
}

QByteArray littleEndian16(quint16 a_value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(a_value, bytes.data());
    return bytes;
}

QByteArray littleEndian32(quint32 a_value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(a_value, bytes.data());
    return bytes;
}

// The GUID as an ICQ message block holds it: its first three fields little-endian.
QByteArray littleEndianGuid(QUuid const& a_guid)
{
    // 09461343-4C7F-11D1 becomes 43 13 46 09, 7F 4C, D1 11. The last eight bytes keep their order.
    return littleEndian32(a_guid.data1) + littleEndian16(a_guid.data2) + littleEndian16(a_guid.data3)
        + guidBytes(a_guid).mid(8);
}

// The message data of a channel-1 text.
QByteArray textMessageData(QByteArray const& a_text, quint16 a_charset)
{
    // The text "10" in charset 0 makes a 0x0101 block of six bytes: 00 00 00 00 31 30.
    // textOfMessageData undoes this layout.
    return tlv(0x0501, QByteArray::fromHex("0106")) + tlv(0x0101, u16(a_charset) + u16(0) + a_text);
}

QByteArray utf16BigEndian(QString const& a_text)
{
    QByteArray bytes;
    // One word for each UTF-16 unit, so "A" becomes 00 41 and a character outside the basic plane
    // takes two words.
    for (QChar const unit : a_text)
        bytes += u16(unit.unicode());
    return bytes;
}

// The text of a channel-1 message's data: its 0x0101 block, UTF-16 under
// charset 2, else one byte a character.
QString textOfMessageData(QByteArray const& a_messageData)
{
    MessagingReader blocks(a_messageData);
    while (blocks.ok() && !blocks.atEnd()) {
        quint16 const type = blocks.u16();
        QByteArray const value = blocks.take(blocks.u16());
        // Other blocks are skipped. After a failed read the loop condition ends the search, and
        // the result is a null text.
        if (!blocks.ok() || type != 0x0101)
            continue;
        MessagingReader block(value);
        quint16 const charset = block.u16();
        block.u16();
        // The charset and the word after it take four bytes, the rest is text. A value too short
        // for them has already made the block fail.
        QByteArray const text = block.take(qMax(0, value.size() - 4));
        if (!block.ok())
            return QString();
        if (charset != 2)
            return QString::fromLatin1(text);
        QString decoded;
        // An odd last byte is dropped, as it makes no whole unit.
        for (int at = 0; at + 1 < text.size(); at += 2)
            decoded += QChar(qFromBigEndian<quint16>(text.constData() + at));
        return decoded;
    }
    return QString();
}

// The sum a question like "3 + 1 + 2 + 2" asks for; empty without one.
QString sumAskedIn(QString const& a_text)
{
    // At least two terms of one to six digits, with or without spaces round the plus. The first
    // such sum in the text counts: "3 + 1 + 2 + 2" gives "8", and a lone "7" gives nothing.
    static QRegularExpression const sum(QStringLiteral("\\d{1,6}(?:\\s*\\+\\s*\\d{1,6})+"));
    QRegularExpressionMatch const found = sum.match(a_text);
    if (!found.hasMatch())
        return QString();
    qint64 total = 0;
    for (QString const& term : found.captured().split(QLatin1Char('+')))
        total += term.trimmed().toLongLong();
    return QString::number(total);
}

bool listHolds(User const& a_user, QString const& a_uin)
{
    for (ListItem const& item : a_user.list) {
        // The type is compared as well, since items of other types can bear the same name.
        if (item.type == kBuddyItem && item.name == a_uin)
            return true;
    }
    return false;
}

} // namespace

MessagingWorld::MessagingWorld(World& a_world, SendTo a_sendTo)
    : m_world(a_world)
    , m_sendTo(std::move(a_sendTo))
    , m_clock([] { return quint32(QDateTime::currentSecsSinceEpoch()); })
{
    // The world's offline texts wait as if sent before the server started.
    for (WaitingText const& text : m_world.offlineTexts())
        m_stored << StoredMessage { text.from, text.to, ++m_botCookie, textMessageData(utf16BigEndian(text.text), 2),
            m_clock() };
    // m_stored holds these texts from here on; left in the world, they would be taken up again by
    // another MessagingWorld built on it.
    m_world.offlineTexts().clear();
}

// True means the SNAC was taken, even if its body proved unreadable and was dropped. False leaves
// it to the caller.
bool MessagingWorld::onSnac(QString const& a_uin, Snac const& a_snac, Reply const& a_reply)
{
    if (a_snac.family == kMessagingFamily) {
        switch (a_snac.subtype) {
        case 0x0006:
            onMessage(a_uin, a_snac, a_reply);
            return true;
        case 0x000B:
            onAcknowledgement(a_uin, a_snac);
            return true;
        case 0x0010:
            onOfflineRequest(a_uin, a_snac, a_reply);
            return true;
        case 0x0014:
            onTyping(a_uin, a_snac);
            return true;
        default:
            return false;
        }
    }
    if (a_snac.family == kAuthorisationFamily
        && (a_snac.subtype == 0x0014 || a_snac.subtype == 0x0018 || a_snac.subtype == 0x001A)) {
        onAuthorisation(a_uin, a_snac);
        return true;
    }
    return false;
}

void MessagingWorld::onMessage(QString const& a_uin, Snac const& a_snac, Reply const& a_reply)
{
    MessagingReader body(a_snac.body);
    quint64 const cookie = body.u64();
    quint16 const channel = body.u16();
    QString const to = body.name();
    Tlvs tlvs;
    while (body.ok() && !body.atEnd()) {
        quint16 const type = body.u16();
        tlvs.insert(type, body.take(body.u16()));
    }
    User* const recipient = m_world.user(to);
    // Comes before the check for a known recipient, so a rendezvous is relayed without one and
    // gets no error from here.
    if (body.ok() && channel == 2 && tlvs.contains(kRendezvousBlockTlv)) {
        relayRendezvous(a_uin, to, cookie, tlvs.value(kRendezvousBlockTlv));
        return;
    }
    // Past this point recipient is not null, which the branches below rely on.
    if (!body.ok() || channel != 1 || !recipient) {
        a_reply({ kMessagingFamily, 0x0001, 0, a_snac.requestId, u16(kMessagingErrorCode) });
        return;
    }
    QByteArray const data = tlvs.value(kMessageDataTlv);
    QByteArray const acknowledgement = messagingU64(cookie) + u16(channel) + messagingName(to);
    if (isOnline(to)) {
        deliver(a_uin, to, cookie, data, std::nullopt);
        // Delivery is confirmed just when the sender asked for it, while the storing branch below
        // always confirms.
        if (tlvs.contains(kAckWantedTlv))
            a_reply({ kMessagingFamily, 0x000C, 0, a_snac.requestId, acknowledgement });
        // The echo goes out under a fresh cookie, as a message of its own. A user who echoes and
        // also answers sums sends both, the echo first.
        if (recipient->echo)
            deliver(to, a_uin, ++m_botCookie, data, std::nullopt);
        QString const answer = recipient->answersSums ? sumAskedIn(textOfMessageData(data)) : QString();
        if (!answer.isEmpty())
            deliver(to, a_uin, ++m_botCookie, textMessageData(answer.toLatin1(), 0), std::nullopt);
        if (m_textWatcher)
            m_textWatcher(a_uin, to);
    } else if (tlvs.contains(kStoreTlv)) {
        m_stored << StoredMessage { a_uin, to, cookie, data, m_clock() };
        a_reply({ kMessagingFamily, 0x000C, 0, a_snac.requestId, acknowledgement });
    } else {
        a_reply({ kMessagingFamily, 0x0001, 0, a_snac.requestId, u16(kMessagingErrorCode) });
    }
}

void MessagingWorld::deliver(QString const& a_from, QString const& a_to, quint64 a_cookie,
    QByteArray const& a_messageData, std::optional<quint32> a_sentAt)
{
    User const* const sender = m_world.user(a_from);
    // Three blocks, matching the u16(3) in the body below. A block added here has to raise that
    // count, or a client would misread where the message data starts. An unknown sender gets
    // status 0.
    QByteArray const userInfo
        = tlv(0x0001, u16(0x0050)) + tlv(0x0006, u32(sender ? sender->status : 0)) + tlv(0x0003, u32(0));
    QByteArray body = messagingU64(a_cookie) + u16(1) + messagingName(a_from) + u16(0) + u16(3) + userInfo
        + tlv(kMessageDataTlv, a_messageData);
    // Live messages carry no time; a block is added when the caller gives one.
    if (a_sentAt)
        body += tlv(kSentAtTlv, u32(*a_sentAt));
    sendUnsolicited(a_to, kMessagingFamily, 0x0007, body);
}

void MessagingWorld::onOfflineRequest(QString const& a_uin, Snac const& a_snac, Reply const& a_reply)
{
    // The index moves on just past messages for others, because takeAt shifts the next one into
    // place. With messages for A, B and A, a request by A takes index 0, skips B and takes index
    // 1, leaving B's.
    for (int at = 0; at < m_stored.size();) {
        if (m_stored.at(at).to != a_uin) {
            ++at;
            continue;
        }
        StoredMessage const message = m_stored.takeAt(at);
        // These answer the request and carry its id, unlike live messages, which go through
        // sendUnsolicited. Here the count of user blocks is 0, so the message data follows at
        // once.
        a_reply({ kMessagingFamily, 0x0007, 0, a_snac.requestId,
            messagingU64(message.cookie) + u16(1) + messagingName(message.from) + u16(0) + u16(0)
                + tlv(kMessageDataTlv, message.messageData) + tlv(kSentAtTlv, u32(message.sentAt)) });
    }
    // Closes the list, and is sent even when nothing was waiting.
    a_reply({ kMessagingFamily, 0x0017, 0, a_snac.requestId, QByteArray() });
}

void MessagingWorld::onAcknowledgement(QString const& a_uin, Snac const& a_snac)
{
    MessagingReader body(a_snac.body);
    Acknowledgement acknowledgement;
    acknowledgement.by = a_uin;
    acknowledgement.cookie = body.u64();
    acknowledgement.channel = body.u16();
    acknowledgement.sender = body.name();
    // An acknowledgement cut short is dropped, not kept with zeros in its fields.
    if (body.ok())
        m_acknowledgements << acknowledgement;
}

void MessagingWorld::onTyping(QString const& a_uin, Snac const& a_snac)
{
    MessagingReader body(a_snac.body);
    // The cookie and the channel are read just to reach the name; injectTyping writes 0 and 1 in
    // their place.
    body.u64();
    body.u16();
    QString const to = body.name();
    quint16 const kind = body.u16();
    if (body.ok() && isOnline(to))
        injectTyping(a_uin, to, kind);
}

// Each subtype is forwarded to the named user as the next one up: 0x0014 as 0x0015, 0x0018 as
// 0x0019, 0x001A as 0x001B. The name in the body changes from the receiver to the sender on the
// way.
void MessagingWorld::onAuthorisation(QString const& a_uin, Snac const& a_snac)
{
    MessagingReader body(a_snac.body);
    QString const other = body.name();
    if (!body.ok())
        return;
    if (a_snac.subtype == 0x0018) {
        QByteArray text;
        if (!body.atEnd()) {
            quint16 const length = body.u16();
            // The length is taken to count its own two bytes, so 7 stands for 5 bytes of text. The
            // forwarded SNAC states the size of the text alone.
            text = body.take(qMax(0, int(length) - 2));
        }
        sendUnsolicited(other, kAuthorisationFamily, 0x0019, messagingName(a_uin) + u16(quint16(text.size())) + text);
    } else if (a_snac.subtype == 0x001A) {
        quint8 const grant = body.u8();
        QByteArray const reason = body.take(body.u16());
        if (!body.ok())
            return;
        sendUnsolicited(other, kAuthorisationFamily, 0x001B,
            messagingName(a_uin) + QByteArray(1, char(grant)) + u16(quint16(reason.size())) + reason);
        QList<WaitingText>& waiting = m_world.authorisationRequests();
        // The answered request is removed whatever the grant byte says; otherwise onSignedOn would
        // show it again at the next sign-on.
        waiting.erase(
            std::remove_if(waiting.begin(), waiting.end(),
                [&](WaitingText const& a_request) { return a_request.from == other && a_request.to == a_uin; }),
            waiting.end());
        if (User* const asker = m_world.user(other)) {
            // The asker's list may hold the contact in several groups, so the loop clears the mark
            // from every matching item.
            for (ListItem& item : asker->list) {
                if (item.type == kBuddyItem && item.name == a_uin)
                    item.tlvs.remove(kAwaitingTlv);
            }
        }
    } else {
        sendUnsolicited(other, kAuthorisationFamily, 0x0015, messagingName(a_uin) + u16(0) + u16(0));
    }
}

// Runs in three steps: those who list the user learn of the sign-on, the user learns which
// contacts are present, and waiting authorisation requests follow. A uin the world does not know
// gets none of them.
void MessagingWorld::onSignedOn(QString const& a_uin)
{
    User* const user = m_world.user(a_uin);
    if (!user)
        return;
    QByteArray const own = presenceBytes(presenceOf(*user));
    for (User* const watcher : watchersOf(a_uin))
        sendUnsolicited(watcher->uin, kBuddyFamily, 0x000B, own);
    for (User* const contact : contactsOf(a_uin))
        sendUnsolicited(a_uin, kBuddyFamily, 0x000B, presenceBytes(presenceOf(*contact)));
    // Requests of the world wait until the user answers them.
    for (WaitingText const& request : m_world.authorisationRequests()) {
        if (request.to == a_uin) {
            QByteArray const text = request.text.toUtf8();
            sendUnsolicited(
                a_uin, kAuthorisationFamily, 0x0019, messagingName(request.from) + u16(quint16(text.size())) + text);
        }
    }
}

void MessagingWorld::onStatusChanged(QString const& a_uin)
{
    User* const user = m_world.user(a_uin);
    // Someone offline may change status unseen; onSignedOn sends the state of that moment later.
    if (!user || !user->online)
        return;
    QByteArray const own = presenceBytes(presenceOf(*user));
    for (User* const watcher : watchersOf(a_uin))
        sendUnsolicited(watcher->uin, kBuddyFamily, 0x000B, own);
}

// Needs just the uin, as the departure notice carries no status. The user's own online flag plays
// no part, since watchersOf leaves the user out.
void MessagingWorld::onSignedOff(QString const& a_uin)
{
    for (User* const watcher : watchersOf(a_uin))
        sendUnsolicited(watcher->uin, kBuddyFamily, 0x000C, messagingName(a_uin) + u16(0) + u16(0));
}

QList<Snac> MessagingWorld::takeEarly(QString const& a_uin)
{
    // Hands the queue over and empties it, so a second call returns an empty list.
    return m_early.take(a_uin);
}

// The pointers lead into the world's user list and must not be kept once users are added or
// removed.
QList<User*> MessagingWorld::watchersOf(QString const& a_uin)
{
    QList<User*> watchers;
    for (User& user : m_world.users()) {
        if (user.uin != a_uin && user.online && listHolds(user, a_uin))
            watchers << &user;
    }
    return watchers;
}

QList<User*> MessagingWorld::contactsOf(QString const& a_uin)
{
    QList<User*> contacts;
    User const* const owner = m_world.user(a_uin);
    if (!owner)
        return contacts;
    // In the order of the list, each once however many groups hold it.
    QSet<QString> seen;
    for (ListItem const& item : owner->list) {
        if (item.type != kBuddyItem || item.name == a_uin || seen.contains(item.name))
            continue;
        seen.insert(item.name);
        User* const contact = m_world.user(item.name);
        // A user who echoes has no client to sign on with, so the flag alone makes them present.
        if (contact && (contact->online || contact->echo))
            contacts << contact;
    }
    return contacts;
}

bool MessagingWorld::isOnline(QString const& a_uin) const
{
    User const* const user = m_world.user(a_uin);
    // Users who echo or answer sums count as online without a connection, so texts to them are
    // delivered and not stored.
    return user && (user->online || user->echo || user->answersSums);
}

PresenceBlock MessagingWorld::presenceOf(User const& a_user) const
{
    // Address 0 stands for a hidden one, and presenceBytes then leaves the block out. While
    // addresses are shown, m_shownAddress replaces each user's own if it is set.
    return { a_user.uin, a_user.status, a_user.iconHash, a_user.statusText, a_user.mood,
        m_userAddressesShown ? m_shownAddress.value_or(a_user.address) : 0 };
}

QByteArray MessagingWorld::presenceBytes(PresenceBlock const& a_block)
{
    QByteArray bart;
    if (!a_block.iconHash.isEmpty())
        bart += u16(0x0001) + QByteArray(1, '\0') + QByteArray(1, char(a_block.iconHash.size())) + a_block.iconHash;
    // The item's one-byte length also covers the two bytes of the inner length. A cut at 240 keeps
    // it at 242 or less.
    QByteArray const text = a_block.statusText.toUtf8().left(0xF0);
    // Written even without a text, as 00 02 04 02 00 00, whereas an empty icon hash or mood is
    // left out. "away" gives 00 02 04 06 00 04 and its four letters.
    bart += u16(0x0002) + QByteArray(1, '\x04') + QByteArray(1, char(text.size() + 2)) + u16(quint16(text.size()))
        + text;
    QByteArray const mood = a_block.mood.toUtf8().left(0xF0);
    if (!mood.isEmpty())
        bart += u16(0x000E) + QByteArray(1, '\0') + QByteArray(1, char(mood.size())) + mood;
    QByteArray const address = a_block.address != 0 ? tlv(0x000A, u32(a_block.address)) : QByteArray();
    // The count is 2 for status and 0x001D, and 3 with the address. It has to match, since
    // injectPresence sets several of these one after another and the count tells a reader where
    // the next begins.
    return messagingName(a_block.uin) + u16(0) + u16(address.isEmpty() ? 2 : 3) + tlv(0x0006, u32(a_block.status))
        + address + tlv(0x001D, bart);
}

void MessagingWorld::sendUnsolicited(QString const& a_to, quint16 a_family, quint16 a_subtype, QByteArray const& a_body)
{
    // One counter serves all recipients: the first id is 0x80000001, the next 0x80000002, whoever
    // they go to.
    m_sendTo(a_to, { a_family, a_subtype, 0, kMessagingUnsolicited | ++m_unsolicited, a_body });
}

// Goes straight to deliver, so a_to need not be online and neither echoes nor answers. a_text must
// already be encoded in a_charset.
void MessagingWorld::injectText(QString const& a_from, QString const& a_to, QByteArray const& a_text, quint16 a_charset)
{
    deliver(a_from, a_to, ++m_botCookie, textMessageData(a_text, a_charset), std::nullopt);
}

void MessagingWorld::injectFlood(QString const& a_from, QString const& a_to, int a_count, QByteArray const& a_text)
{
    for (int i = 0; i < a_count; ++i)
        injectText(a_from, a_to, a_text);
}

void MessagingWorld::injectChannel2(QString const& a_from, QString const& a_to, QUuid const& a_capability,
    QByteArray const& a_messageBlock, std::optional<QByteArray> const& a_charset)
{
    // The same cookie stands in the message header and inside the rendezvous block.
    quint64 const cookie = ++m_botCookie;
    QByteArray rendezvous
        = u16(0) + messagingU64(cookie) + guidBytes(a_capability) + tlv(0x000A, u16(1)) + tlv(0x2711, a_messageBlock);
    // A charset that is given but empty still sends its block, with length 0; without a value the
    // block is missing.
    if (a_charset)
        rendezvous += tlv(0x2712, *a_charset);
    QByteArray const body
        = messagingU64(cookie) + u16(2) + messagingName(a_from) + u16(0) + u16(0) + tlv(0x0005, rendezvous);
    sendUnsolicited(a_to, kMessagingFamily, 0x0007, body);
}

void MessagingWorld::injectFileOffer(QString const& a_from, QString const& a_to, quint64 a_cookie,
    QString const& a_fileName, quint32 a_size, std::optional<QPair<quint32, quint16>> const& a_endpoint)
{
    // The name ends with a zero byte. "a.txt" gives 2 + 2 + 4 + 5 + 1 = 14 bytes.
    QByteArray const offer = u16(1) + u16(1) + u32(a_size) + a_fileName.toUtf8() + QByteArray(1, '\0');
    // With an endpoint its address goes into both 0x0002 and 0x0003, and its port into 0x0005.
    // Without one just port 5190 is named. This 0x0005 lies inside the rendezvous block, which
    // itself travels as a 0x0005 of the message.
    QByteArray const where = a_endpoint ? tlv(0x0002, u32(a_endpoint->first)) + tlv(0x0003, u32(a_endpoint->first))
            + tlv(0x0005, u16(a_endpoint->second))
                                        : tlv(0x0005, u16(5190));
    QByteArray const rendezvous = u16(0) + messagingU64(a_cookie) + guidBytes(kFileSendCapability) + tlv(0x000A, u16(1))
        + where + tlv(0x2711, offer);
    QByteArray const body
        = messagingU64(a_cookie) + u16(2) + messagingName(a_from) + u16(0) + u16(0) + tlv(0x0005, rendezvous);
    sendUnsolicited(a_to, kMessagingFamily, 0x0007, body);
}

void MessagingWorld::injectTyping(QString const& a_from, QString const& a_to, quint16 a_kind)
{
    sendUnsolicited(a_to, kMessagingFamily, 0x0014, messagingU64(0) + u16(1) + messagingName(a_from) + u16(a_kind));
}

void MessagingWorld::injectPresence(QString const& a_to, QList<PresenceBlock> const& a_blocks)
{
    // All blocks travel in a single SNAC. An empty list still sends one, with an empty body.
    QByteArray body;
    for (PresenceBlock const& block : a_blocks)
        body += presenceBytes(block);
    sendUnsolicited(a_to, kBuddyFamily, 0x000B, body);
}

void MessagingWorld::injectBeforeReady(QString const& a_uin, Snac const& a_snac)
{
    // Nothing is sent here; the SNACs pile up in order until takeEarly collects them.
    m_early[a_uin] << a_snac;
}

QByteArray MessagingWorld::icqMessageBlock(QUuid const& a_plugin, QByteArray const& a_text, QString const& a_formatGuid)
{
    // 2 + 16 + 9 = 27 bytes, so the block opens with the length 1B 00. The numbers here are
    // little-endian, unlike those of the SNAC around them.
    QByteArray const header = littleEndian16(9) + littleEndianGuid(a_plugin) + QByteArray(9, '\0');
    QByteArray const second = QByteArray(12, '\0');
    // The closing zero counts in the length: "hi" is written with length 3.
    QByteArray const text = a_text + QByteArray(1, '\0');
    QByteArray block = littleEndian16(quint16(header.size())) + header + littleEndian16(quint16(second.size())) + second
        + QByteArray(1, '\x01') + QByteArray(1, '\0') + littleEndian16(0) + littleEndian16(1)
        + littleEndian16(quint16(text.size())) + text;
    // The format GUID is added as text behind a four-byte length, not in the binary form used for
    // a_plugin. Without it the block ends after the text.
    if (!a_formatGuid.isEmpty()) {
        QByteArray const format = a_formatGuid.toLatin1();
        block += littleEndian32(0) + littleEndian32(0x00FFFFFF) + littleEndian32(quint32(format.size())) + format;
    }
    return block;
}

} // namespace sandbox::oscar
