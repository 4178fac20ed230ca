// The session's messaging: sending, offline messages, authorisation, the
// contacts' presence and the packets kept while signing on.
#include "oscarconnection.h"

#include "requests/authorizequeries.h"
#include "requests/icqmessagesendquery.h"
#include "requests/offlinemessagesrequest.h"
#include "requests/openconnectionrequest.h"
#include "statuscodec.h"
#include <zyl/network/check.h>
#include <zyl/network/timescale.h>
#include <zyl/protocol/iaccountinternal.h>

#include <utility>

namespace NZylNetwork::NOscar {

using namespace NErrors;

namespace {

// The cookie of no action: the offline-message retry reports under it.
constexpr quint64 kNoActionCookie = ~quint64(0);

// Family and subtype are compared together: 0004/0007 is kept, while another subtype of family
// 0004 is kept only if it has a row of its own.
struct KeptSnac
{
    unsigned short family;
    unsigned short subtype;
};

// What the server may tell unasked while the session is being set up.
KeptSnac const kKeptUntilReady[] = {
    { 0x0003, 0x000B },
    { 0x0003, 0x000C },
    { 0x0004, 0x0007 },
    { 0x0004, 0x0014 },
    { 0x0013, 0x0008 },
    { 0x0013, 0x0009 },
    { 0x0013, 0x000A },
    { 0x0013, 0x0019 },
};

} // namespace

quint64 COscarConnection::nextMessageCookie()
{
    return m_messageCookie++;
}

// Address 0 removes the entry. Once the table is full a new uin is ignored, but a uin already in
// it can still change its address, since that does not make the table grow.
void COscarConnection::setContactAddress(QString const& a_uin, unsigned int a_address)
{
    if (a_address == 0)
        m_contactAddresses.remove(a_uin);
    else if (m_contactAddresses.size() < kMaxContactAddresses || m_contactAddresses.contains(a_uin))
        m_contactAddresses.insert(a_uin, a_address);
}

void COscarConnection::setContactStatusWord(QString const& a_uin, unsigned int a_word)
{
    setContactStatus(a_uin, decodeStatus(a_word));
}

CMessageSendQuery* COscarConnection::createSendMessageRequest(
    QString const& a_uin, QHash<QString, QVariant> const& a_record)
{
    return new CIcqMessageSendQuery(this, m_socket, a_uin, a_record);
}

// Both Unknown and Offline count as having no session. The error is reported on each such call,
// but a running timer is left alone, so repeated calls neither add timers nor push the retry back.
void COscarConnection::requestOfflineMessages()
{
    int const current = status().value();
    if (current != ContactStatus::Unknown && current != ContactStatus::Offline) {
        (new COfflineMessagesRequest(this))->launch();
        return;
    }
    if (IAccountInternal* const account = parentAccount())
        account->onError(kNoActionCookie, NotConnected);
    if (!m_offlineRetry.isActive())
        m_offlineRetry.start(scaledInterval(kOfflineRetryMs));
}

// A retry that still finds the account offline reports the error again and, if the timer is idle
// by then, starts it once more.
void COscarConnection::checkOfflines()
{
    requestOfflineMessages();
}

// Without a session the request is dropped silently: it returns nothing and has no cookie to
// report an error under.
void COscarConnection::requestAutorization(QString const& a_uin, QString const& a_reason)
{
    if (!m_socket)
        return;
    auto* const query = new CAuthorizeQuery(this);
    query->setParams(a_uin, a_reason);
    query->launch();
}

void COscarConnection::authorizeContact(QString const& a_uin, bool a_grant, QString const& a_reason)
{
    if (!m_socket)
        return;
    auto* const query = new CPleaseAuthorizeQuery(this);
    query->setParams(a_uin, a_reason, a_grant);
    query->launch();
}

// Packets are kept only while the open request is alive and still the default handler; once
// another handler takes over, nothing more is held back.
bool COscarConnection::keepsUntilReady(OscarPacket const& a_packet) const
{
    if (!m_openRequest || m_defaultHandler.data() != m_openRequest.data() || !a_packet.contains(NValues::SnacHeader))
        return false;
    auto const header = a_packet.value<_SNAC_HEADER>(NValues::SnacHeader);
    // An unknown request id yields an empty registration with a null query, so the packet goes on
    // to the table. A reply that a live query awaits is not kept, since the sign-on itself may
    // depend on it.
    Registration const registration = m_requests.value(header.requestId);
    if (registration.query && registration.family == header.family)
        return false;
    for (KeptSnac const& kept : kKeptUntilReady) {
        if (kept.family == header.family && kept.subtype == header.subtype)
            return true;
    }
    return false;
}

void COscarConnection::replayEarlyPackets()
{
    // The list is emptied before the first packet is handled, so handling may add to
    // m_earlyPackets without disturbing the loop, and no packet is replayed twice. The packets
    // keep their order of arrival and are freed when the method ends.
    std::vector<std::unique_ptr<OscarPacket>> const early = std::exchange(m_earlyPackets, {});
    for (std::unique_ptr<OscarPacket> const& packet : early) {
        // The try block sits inside the loop so that one malformed packet does not cost the
        // session those after it. Exceptions of other types still pass through.
        try {
            processPacket(packet.get());
        } catch (CProtocolException const&) {
            ZYL_NETWORK_CHECK(!"a packet kept until the session was ready could not be handled");
        }
    }
}

void COscarConnection::closeByServer()
{
    // Does nothing when a disconnect is already under way. The cookie alone cannot show that,
    // because a disconnect started with cookie 0 looks like none, so the running timer is tested
    // too.
    if (m_pendingDisconnect == 0 && !m_disconnectTimer.isActive())
        disconnect(0);
}

} // namespace NZylNetwork::NOscar
