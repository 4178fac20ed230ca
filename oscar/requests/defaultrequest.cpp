/*
 * Turns what the server sends of its own accord into calls on the connection: presence, messages,
 * typing notices, pushed list changes, authorisation requests and the closing of the session.
 * start sends nothing; the work begins in onResponse, where parseSnac picks a handler by family
 * and subtype. The handlers read the values already parsed into the packet and keep nothing
 * between packets except the error recorded on a close.
 */
#include "requests/defaultrequest.h"

#include "coders/autoresponsecoder.h"
#include "oscarconnection.h"
#include "oscarconstants.h"
#include "oscarcontactlist.h"
#include "parsers/buddylistparser.h"
#include "statuscodec.h"
#include <zyl/network/writenotifytype.h>

#include <QDateTime>
#include <QStringList>

namespace NZylNetwork::NOscar {

using namespace NErrors;

namespace {

constexpr unsigned char kServerCloseChannel = 4;
constexpr unsigned short kSignedOnElsewhere = 1;
constexpr unsigned int kGoneOfflineWord = 0xFFFFFFFF;
constexpr unsigned short kPushAdd = 0x0008;
constexpr unsigned short kPushChange = 0x0009;
constexpr unsigned short kPushDelete = 0x000A;

template <class T> T defaultRequestValue(OscarPacket const* a_packet, NValues::ValueName a_name)
{
    return a_packet->value<T>(a_name);
}

} // namespace

CDefaultRequest::CDefaultRequest(COscarConnection* a_session)
    : COscarQuery(a_session)
{
}

void CDefaultRequest::start() { }

void CDefaultRequest::onResponse(OscarPacket* a_packet)
{
    if (a_packet->contains(NValues::SnacHeader)) {
        parseSnac(a_packet);
        return;
    }
    // A packet without a SNAC matters only on the close channel; on other channels it is dropped.
    if (a_packet->value<_FLAP_HEADER>(NValues::FlapHeader).channel == kServerCloseChannel)
        handleServerClose(a_packet);
}

void CDefaultRequest::handleServerClose(OscarPacket* a_packet)
{
    if (a_packet->contains(NValues::ErrorCode)) {
        auto const code = a_packet->value<unsigned short>(NValues::ErrorCode);
        // Code 1 becomes ConflictError, so that a sign-on elsewhere can be told from other closes,
        // which give UnknownError. Without a code nothing is recorded. This comes before
        // closeByServer, so the error is in place whatever that call sets off.
        addError(code == kSignedOnElsewhere ? ConflictError : UnknownError);
    }
    if (COscarConnection* const owner = session())
        owner->closeByServer();
}

void CDefaultRequest::parseSnac(OscarPacket* a_packet)
{
    _SNAC_HEADER const header = a_packet->value<_SNAC_HEADER>(NValues::SnacHeader);
    auto const is = [&](unsigned short a_family, unsigned short a_subtype) {
        return header.family == a_family && header.subtype == a_subtype;
    };
    // A pair that matches none of these tests is ignored. The three list pushes share a handler,
    // which gets the subtype as well because it must tell a deletion from the rest.
    if (is(0x0001, 0x000F))
        handleSelfInfo(a_packet);
    else if (is(0x0003, 0x000B))
        handleOnlineStatuses(a_packet);
    else if (is(0x0003, 0x000C))
        handleOfflineStatuses(a_packet);
    else if (is(0x0004, 0x0007))
        handleMessage(a_packet);
    else if (is(0x0004, 0x0014))
        handleTypingNotify(a_packet);
    else if (is(0x0013, kPushAdd) || is(0x0013, kPushChange) || is(0x0013, kPushDelete))
        handleServerCommand(a_packet, header.subtype);
    else if (is(0x0013, 0x0019))
        handleAuthorizeRequest(a_packet);
}

void CDefaultRequest::handleSelfInfo(OscarPacket* a_packet)
{
    COscarConnection* const owner = session();
    if (owner && a_packet->contains(NValues::IpAddress))
        owner->setExternalIp(a_packet->value<unsigned int>(NValues::IpAddress));
}

void CDefaultRequest::handleOnlineStatuses(OscarPacket* a_packet)
{
    // The packet's own values describe the first user, and further users come as finished entries
    // under Items. A field is filled only if the packet contains it, so that reportPresence can
    // tell a value that was not mentioned from one that is zero or empty.
    _USER_PRESENCE first;
    first.uin = a_packet->value<QString>(NValues::Uin);
    if (a_packet->contains(NValues::Status))
        first.status = a_packet->value<unsigned int>(NValues::Status);
    if (a_packet->contains(NValues::StatusText))
        first.statusText = a_packet->value<QString>(NValues::StatusText);
    if (a_packet->contains(NValues::StatusIcon))
        first.mood = a_packet->value<QString>(NValues::StatusIcon);
    if (a_packet->contains(NValues::Data))
        first.iconHash = a_packet->value<QByteArray>(NValues::Data);
    if (a_packet->contains(NValues::IpAddress))
        first.address = a_packet->value<unsigned int>(NValues::IpAddress);
    reportPresence(first);
    if (a_packet->contains(NValues::Items)) {
        for (_USER_PRESENCE const& further : a_packet->value<QList<_USER_PRESENCE>>(NValues::Items))
            reportPresence(further);
    }
}

void CDefaultRequest::reportPresence(_USER_PRESENCE const& a_presence)
{
    COscarConnection* const owner = session();
    if (!owner)
        return;
    // The test is for presence, not for the value: a status word of 0 is passed on, while a
    // missing one makes no call and leaves the contact's status alone.
    if (a_presence.status)
        owner->setContactStatusWord(a_presence.uin, *a_presence.status);
    if (a_presence.address)
        owner->setContactAddress(a_presence.uin, *a_presence.address);
    QHash<QString, QVariant> properties;
    if (a_presence.statusText)
        properties.insert(PROPERTIES::StatusText, *a_presence.statusText);
    if (a_presence.mood)
        properties.insert(PROPERTIES::StatusIcon, *a_presence.mood);
    if (a_presence.iconHash)
        properties.insert(PROPERTIES::IconHash, *a_presence.iconHash);
    // Text, mood and icon hash go out together in one call, and a packet that mentions none of
    // them makes no call.
    if (!properties.isEmpty())
        owner->setContactInfo(a_presence.uin, properties);
}

void CDefaultRequest::handleOfflineStatuses(OscarPacket* a_packet)
{
    QStringList const gone = a_packet->value<QStringList>(NValues::UinList);
    COscarConnection* const owner = session();
    for (QString const& uin : gone) {
        if (owner) {
            // The address is cleared before the status changes, so that whatever reacts to the new
            // status does not find the old address.
            owner->setContactAddress(uin, 0);
            owner->setContactStatusWord(uin, kGoneOfflineWord);
        }
    }
}

void CDefaultRequest::handleMessage(OscarPacket* a_packet)
{
    if (a_packet->contains(NValues::Type))
        handleTypedMessage(a_packet);
    else
        handleSimpleMessage(a_packet);
    // Typed and simple messages are confirmed alike, after they have been handed on.
    confirmMessage(a_packet);
}

void CDefaultRequest::handleTypedMessage(OscarPacket* a_packet)
{
    // The type arrives as text. A string that is no valid UUID gives a null one, which matches
    // neither file transfer capability.
    QUuid const capability(a_packet->value<QString>(NValues::Type));
    if (capability == guid_file_send || capability == guid_file_receive) {
        if (COscarConnection* const owner = session())
            owner->onFileTransfer(a_packet);
    }
    handleSimpleMessage(a_packet);
}

void CDefaultRequest::handleSimpleMessage(OscarPacket* a_packet)
{
    QString const from = a_packet->value<QString>(NValues::Uin);
    // The text stays as raw bytes. The charset, when the packet names one, is added below so that
    // the receiver of the message can decode them.
    QByteArray const text = a_packet->value<QByteArray>(NValues::MessageText);
    QHash<QString, QVariant> message { { PROPERTIES::MsgText, text }, { PROPERTIES::MsgFrom, from } };
    auto const channel = a_packet->value<unsigned short>(NValues::Channel);
    // The format is passed on for channel 2 only; on other channels it is left out even when the
    // packet has one.
    if (channel == 2 && a_packet->contains(NValues::MessageFormat))
        message.insert(PROPERTIES::MsgFormat, a_packet->value<QString>(NValues::MessageFormat));
    if (a_packet->contains(NValues::Timestamp)) {
        // Seconds since the start of 1970 in UTC. The unsigned value is widened to 64 bits, so
        // 2147483648, which would be negative as a signed 32-bit number, still gives a date in
        // January 2038. A message without a timestamp is passed on without a send time.
        auto const sent = a_packet->value<unsigned int>(NValues::Timestamp);
        message.insert(PROPERTIES::SendTime, QDateTime::fromSecsSinceEpoch(qint64(sent), Qt::UTC));
    }
    if (a_packet->contains(NValues::Charset))
        message.insert(PROPERTIES::MsgCharset, a_packet->value<QByteArray>(NValues::Charset));
    if (COscarConnection* const owner = session())
        owner->onMessageReceived(from, message);
}

void CDefaultRequest::confirmMessage(OscarPacket* a_packet)
{
    OscarPacket confirmation;
    // Channel, cookie and sender are repeated from the message, since they tell the server which
    // message is being confirmed.
    confirmation.appendValue(defaultRequestValue<unsigned short>(a_packet, NValues::Channel), NValues::Channel);
    confirmation.appendValue(defaultRequestValue<quint64>(a_packet, NValues::Cookie), NValues::Cookie);
    confirmation.appendValue(defaultRequestValue<QString>(a_packet, NValues::Uin), NValues::Uin);
    addFlapHeader(&confirmation, 2);
    addSnacHeader(&confirmation, 0x0004, 0x000B, false, 0);
    writePacket<CAutoResponseCoder>(confirmation);
}

void CDefaultRequest::handleTypingNotify(OscarPacket* a_packet)
{
    QString const uin = a_packet->value<QString>(NValues::Uin);
    auto const kind = a_packet->value<NValues::WriteNotifyType>(NValues::NotifyType);
    if (COscarConnection* const owner = session())
        owner->onTypingNotify(uin, kind);
}

void CDefaultRequest::handleServerCommand(OscarPacket* a_packet, unsigned short a_subtype)
{
    if (!a_packet->contains(NValues::Items))
        return;
    QList<_LIST_ENTRY> const items = a_packet->value<QList<_LIST_ENTRY>>(NValues::Items);
    COscarConnection* const owner = session();
    COscarContactList* const store = owner ? owner->contactList() : nullptr;
    if (!store)
        return;
    // These changes come from the server itself, so they go into the store at once, with no
    // acknowledgement to wait for as in CContactListEditQuery. Additions and changes both go
    // through addEntry.
    for (_LIST_ENTRY const& item : items) {
        if (a_subtype == kPushDelete)
            store->removeEntry(item);
        else
            store->addEntry(item);
    }
}

void CDefaultRequest::handleAuthorizeRequest(OscarPacket* a_packet)
{
    QString const from = a_packet->value<QString>(NValues::Uin);
    // A request without a text is still reported, with an empty reason.
    QString const reason
        = a_packet->contains(NValues::MessageText) ? a_packet->value<QString>(NValues::MessageText) : QString();
    if (COscarConnection* const owner = session())
        owner->onAuthRequestReceived(from, reason);
}

} // namespace NZylNetwork::NOscar
