/*
 * Turns each packet that reaches the handler into an action by looking its command code up in a
 * static table of member functions. The handlers read the packet's values and either pass them to
 * the connection, which holds the contacts, the list and the transfers, or record an error on this
 * query. Some also write to the socket: messages are acknowledged and offline messages deleted by
 * packets that await no reply. Derived queries reuse the same handlers through endWithAnswer(),
 * which turns the recorded errors into failed() or complete(). The session and the socket can be
 * null, so both are tested before use.
 */
#include "requests/mrimdefaulthandler.h"

#include "mailruconnection.h"
#include "messagecoders.h"
#include "mrimcommands.h"
#include "mrimconstants.h"
#include "mrimpacketheader.h"
#include "mrimproperties.h"
#include "mrimsocket.h"
#include "offlinemessagetext.h"
#include "parsers/mrimcontactlistparser.h"
#include "requests/checkmailrequest.h"
#include <zyl/network/check.h>

#include <QHash>

#include <limits>

namespace NZylNetwork::NMailRu {

using namespace NErrors;

namespace {

using Handler = void (CMrimDefaultHandler::*)(XPacket<CMailRuParser>*);

// Command code -> handler. Codes whose features are not there yet have no
// row and are ignored.
QHash<quint32, Handler> const& handlers()
{
    // Built once, on the first call. Several codes share a handler where their packets are treated
    // alike. A code without a row makes value() return a null member pointer, which onResponse()
    // tests before calling.
    static QHash<quint32, Handler> const table {
        { kMrimHelloAck, &CMrimDefaultHandler::handleHello },
        { kMrimConnectionParams, &CMrimDefaultHandler::handleHello },
        { kMrimLoginAck, &CMrimDefaultHandler::handleLoginAsk },
        { kMrimLoginReject, &CMrimDefaultHandler::handleLoginReject },
        { kMrimUserStatus, &CMrimDefaultHandler::handleUserStatus },
        { kMrimLogout, &CMrimDefaultHandler::handleLogout },
        { kMrimContactList, &CMrimDefaultHandler::handleContactList },
        { kMrimMessageAck, &CMrimDefaultHandler::handleMessage },
        { kMrimMessageStatus, &CMrimDefaultHandler::handleMessageStatus },
        { kMrimAddContactAck, &CMrimDefaultHandler::handleRosterOperationResult },
        { kMrimModifyContactAck, &CMrimDefaultHandler::handleRosterOperationResult },
        { kMrimOfflineMessageAck, &CMrimDefaultHandler::handleOfflineAsk },
        { kMrimUserInfo, &CMrimDefaultHandler::handleUserInfo },
        { kMrimAnketaInfo, &CMrimDefaultHandler::handleAnketaInfo },
        { kMrimMailboxStatus, &CMrimDefaultHandler::handleMailboxStatus },
        { kMrimNewMail, &CMrimDefaultHandler::handleMailboxStatus },
        { kMrimFileTransfer, &CMrimDefaultHandler::handleFileTransferRequest },
        { kMrimFileTransferAck, &CMrimDefaultHandler::handleFileTransferRequest },
    };
    return table;
}

// Server field -> property key.
QHash<QString, QString> const& fieldKeys()
{
    // A field that keeps its own name still needs a row here, since only listed names are
    // translated.
    static QHash<QString, QString> const table {
        { PROPERTIES::mailRuUser, PROPERTIES::mailRuUser },
        { PROPERTIES::mailRuDomain, PROPERTIES::mailRuDomain },
        { PROPERTIES::mailRuNickName, PROPERTIES::NickName },
        { PROPERTIES::mailRuFirstName, PROPERTIES::Name },
        { PROPERTIES::mailRuLastName, PROPERTIES::Family },
        { PROPERTIES::mailRuSex, PROPERTIES::Gender },
        { PROPERTIES::mailRuBirthday, PROPERTIES::mailRuBirthday },
        { PROPERTIES::mailRuCitiId, PROPERTIES::mailRuCitiId },
        { PROPERTIES::mailRuLocation, PROPERTIES::mailRuLocation },
        { PROPERTIES::mailRuZodiac, PROPERTIES::mailRuZodiac },
        { PROPERTIES::mailRuBMonth, PROPERTIES::mailRuBMonth },
        { PROPERTIES::mailRuBDay, PROPERTIES::mailRuBDay },
        { PROPERTIES::mailRuCountryId, PROPERTIES::mailRuCountryId },
        { PROPERTIES::mailRuPhone, PROPERTIES::PhoneNumber },
        { PROPERTIES::mailRuMrimStatus, PROPERTIES::mailRuMrimStatus },
        { PROPERTIES::mailRuStatusUri, PROPERTIES::StatusIcon },
        { PROPERTIES::mailRuStatusTitle, PROPERTIES::StatusTextHeader },
        { PROPERTIES::mailRuStatusDescr, PROPERTIES::StatusText },
    };
    return table;
}

// For values a packet may leave out: an absent one becomes an empty string, so handleUserStatus()
// can report a contact without an extended status.
QString textOr(XPacket<CMailRuParser> const* a_packet, NValues::ValueName a_name)
{
    return a_packet->contains(a_name) ? a_packet->value<QString>(a_name) : QString();
}

} // namespace

CMrimDefaultHandler::CMrimDefaultHandler(CMailRuConnection* a_session)
    : CMrimQuery(a_session)
{
}

void CMrimDefaultHandler::start() { }

void CMrimDefaultHandler::onResponse(XPacket<CMailRuParser>* a_packet)
{
    // The registration goes before the handler runs and also for commands without a handler, so an
    // answered number does not stay taken.
    auto const header = a_packet->value<mrim_packet_header_t>(kMrimHeaderValue);
    if (CMailRuConnection* const owner = session())
        owner->unregisterRequest(header.seq);
    if (Handler const handler = handlers().value(header.msg))
        (this->*handler)(a_packet);
}

void CMrimDefaultHandler::endWithAnswer(XPacket<CMailRuParser>* a_packet)
{
    // The qualified call bypasses virtual dispatch. A plain onResponse() would re-enter the
    // override of a derived query that calls this method from there, without end.
    CMrimDefaultHandler::onResponse(a_packet);
    // This tests all errors the query holds, so one recorded before this answer also makes it
    // fail.
    if (hasErrors())
        emit failed();
    else
        emit complete();
}

void CMrimDefaultHandler::handleHello(XPacket<CMailRuParser>* a_packet)
{
    quint32 const seconds = a_packet->value<quint32>(kMrimPingPeriodValue);
    CMrimSocket* const connection = socket();
    if (!connection)
        return;
    // A Qt timer with an interval of 0 fires on every pass of the event loop, so 0 must not be
    // taken as a period.
    if (seconds == 0) {
        qCWarning(networkLog) << "The MRIM server names a ping period of 0; no pings are sent";
        return;
    }
    // The product is formed in 64 bits and capped, because the period is passed on as an int: 30 s
    // gives 30000 ms, while anything from 2147484 s up becomes 2147483647 ms.
    qint64 const period = qMin<qint64>(qint64(seconds) * 1000, std::numeric_limits<int>::max());
    connection->startPing(int(period));
}

// Acceptance records no error, so a query that passes this packet to endWithAnswer() completes
// unless it already held one.
void CMrimDefaultHandler::handleLoginAsk(XPacket<CMailRuParser>*) { }

void CMrimDefaultHandler::handleLoginReject(XPacket<CMailRuParser>* a_packet)
{
    // The comparison is exact and case-sensitive; a missing reason or any other wording counts as
    // an unknown error.
    bool const invalidLogin = a_packet->contains(kMrimRejectReasonValue)
        && a_packet->value<QString>(kMrimRejectReasonValue) == QLatin1String(kInvalidLoginReason);
    addError(invalidLogin ? InvalidLogin : UnknownError);
}

void CMrimDefaultHandler::handleLogout(XPacket<CMailRuParser>* a_packet)
{
    m_loggedOut = true;
    // The reason is tested as a bit, not as a whole value: 0x10 and 0x11 both record the conflict,
    // 0x01 only sets the flag above.
    if (a_packet->value<quint32>(kMrimLogoutReasonValue) & kLogoutElsewhere)
        addError(ConflictError);
}

void CMrimDefaultHandler::handleUserStatus(XPacket<CMailRuParser>* a_packet)
{
    QString const uin = a_packet->value<QString>(kMrimUinValue);
    quint32 const word = a_packet->value<quint32>(kMrimStatusValue);
    QString const id = textOr(a_packet, kMrimXStatusIdValue);
    QString const title = textOr(a_packet, kMrimXStatusTitleValue);
    QString const description = textOr(a_packet, kMrimXStatusDescriptionValue);
    if (CMailRuConnection* const owner = session())
        owner->setContactStatus(uin, word, id, title, description);
}

void CMrimDefaultHandler::handleContactList(XPacket<CMailRuParser>* a_packet)
{
    CMailRuConnection* const owner = session();
    if (!owner || !owner->contactList()) {
        addError(UnknownError);
        return;
    }
    // A packet without a body brings nothing to merge, but the arrival is still reported.
    if (a_packet->contains(kMrimListBodyValue))
        owner->takeList(a_packet->value<MrimContactListBody>(kMrimListBodyValue));
    else
        owner->onListArrived();
}

void CMrimDefaultHandler::handleMessage(XPacket<CMailRuParser>* a_packet)
{
    QString const sender = a_packet->value<QString>(kMrimUinValue);
    quint32 const flags = a_packet->value<quint32>(kMrimMessageFlagsValue);
    quint32 const id = a_packet->value<quint32>(kMrimMessageIdValue);
    // The acknowledgement is written before the flags are looked at, so it also goes out for
    // messages that are dropped below. Without a socket it is skipped and the message is still
    // passed on.
    XPacket<CMailRuParser> ack;
    addMrimHeader(&ack, kMrimMessageRecv, false);
    ack.appendValue(sender, kMrimUinValue);
    ack.appendValue(id, kMrimMessageIdValue);
    if (CMrimSocket* const connection = socket())
        ack.write<CMessageAskCoder>(connection);

    CMailRuConnection* const owner = session();
    if (!owner)
        return;
    // The order decides when several flags are set: a message marked both as authorisation and as
    // notice is only an authorisation request.
    if (flags & kMrimFlagAuthorize) {
        owner->onAuthRequestReceived(sender, a_packet->value<QString>(kMrimMessageTextValue));
    } else if (flags & kMrimFlagNotify) {
        owner->onContactTyping(sender);
    } else if (!(flags & kMrimFlagsWithoutText)) {
        // Text and charset travel on as raw bytes; nothing is decoded here.
        QHash<QString, QVariant> const record {
            { PROPERTIES::MsgText, a_packet->value<QByteArray>(kMrimMessageTextValue) },
            { PROPERTIES::MsgCharset, a_packet->value<QByteArray>(kMrimMessageCharsetValue) },
            { PROPERTIES::MsgFormat, a_packet->value<QString>(kMrimMessageFormatValue) },
        };
        owner->onMessageReceived(sender, record);
        owner->onMessageFrom(sender);
    }
}

void CMrimDefaultHandler::handleMessageStatus(XPacket<CMailRuParser>* a_packet)
{
    if (a_packet->value<quint32>(kMrimAckStatusValue) != 0)
        addError(UnknownError);
}

void CMrimDefaultHandler::handleRosterOperationResult(XPacket<CMailRuParser>* a_packet)
{
    if (a_packet->value<quint32>(kMrimAckStatusValue) != 0)
        addError(UnknownError);
}

void CMrimDefaultHandler::handleOfflineAsk(XPacket<CMailRuParser>* a_packet)
{
    MrimOfflineText const decoded = decodeOfflineText(a_packet->value<QString>(kMrimMessageTextValue));
    quint64 const id = a_packet->value<quint64>(kMrimOfflineIdValue);
    CMailRuConnection* const owner = session();
    // An empty text has nothing to pass on, so it skips the sender check and goes straight to
    // deletion.
    if (!decoded.text.isEmpty()) {
        if (!owner || !owner->isValidUin(decoded.sender)) {
            qCWarning(networkLog).nospace()
                << "The offline message " << Qt::hex << id << " names no MRIM sender; it stays on the server";
            return;
        }
        // Delivery comes before deletion, so the server's copy is given up only after the text was
        // handed over. The charset named here must match the toUtf8() conversion.
        owner->onMessageReceived(decoded.sender,
            { { PROPERTIES::MsgText, decoded.text.toUtf8() }, { PROPERTIES::MsgCharset, QByteArrayLiteral("UTF-8") },
                { PROPERTIES::MsgFormat, QStringLiteral("text/plain") } });
    }
    XPacket<CMailRuParser> deletion;
    addMrimHeader(&deletion, kMrimDeleteOfflineMessage, false);
    deletion.appendValue(id, kMrimOfflineIdValue);
    if (CMrimSocket* const connection = socket())
        deletion.write<CDeleteOfflineCoder>(connection);
}

void CMrimDefaultHandler::handleUserInfo(XPacket<CMailRuParser>*) { }

void CMrimDefaultHandler::handleAnketaInfo(XPacket<CMailRuParser>* a_packet)
{
    // The mere presence of this value means failure; its content is not read.
    if (a_packet->contains(kMrimSearchStatusValue)) {
        addError(UnknownError);
        return;
    }
    auto const records = a_packet->value<QList<QHash<QString, QVariant>>>(kMrimSearchRecordsValue);
    CMailRuConnection* const owner = session();
    if (!owner)
        return;
    for (QHash<QString, QVariant> const& record : records)
        owner->onContactFound(mailruProp2Internal(record));
}

void CMrimDefaultHandler::handleMailboxStatus(XPacket<CMailRuParser>* a_packet)
{
    quint32 const count = a_packet->value<quint32>(kMrimUnreadCountValue);
    CMailRuConnection* const owner = session();
    // A count of 0 offers nothing. The request created below is not kept here; its own class says
    // how it is released.
    if (count == 0 || !owner)
        return;
    (new CMailRuCheckMailRequest(owner, a_packet))->process();
}

void CMrimDefaultHandler::handleFileTransferRequest(XPacket<CMailRuParser>* a_packet)
{
    // Offers and acknowledgements are not told apart here; the connection gets the packet whole.
    if (CMailRuConnection* const owner = session())
        owner->onFileTransferRequest(a_packet);
}

QHash<QString, QVariant> CMrimDefaultHandler::mailruProp2Internal(QHash<QString, QVariant> const& a_record)
{
    QHash<QString, QVariant> properties;
    for (auto field = a_record.cbegin(); field != a_record.cend(); ++field)
        properties.insert(keyToProp(field.key()), field.value());
    // Built from the server's field names in the source record, not from the translated keys: user
    // "a" and domain "b" give "a@b". A missing field counts as empty, so the "@" is there in any
    // case.
    properties.insert(PROPERTIES::Uin,
        a_record.value(PROPERTIES::mailRuUser).toString() + QLatin1Char('@')
            + a_record.value(PROPERTIES::mailRuDomain).toString());
    return properties;
}

QString CMrimDefaultHandler::keyToProp(QString const& a_name)
{
    // An unknown name yields an empty key, and mailruProp2Internal() does not filter it out.
    return fieldKeys().value(a_name);
}

} // namespace NZylNetwork::NMailRu
