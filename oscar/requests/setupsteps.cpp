/*
 * Holds the steps that make a fresh connection usable: the rate exchange, the rights and the
 * contact list, and the final announcements. Each step takes its socket explicitly and ends with a
 * signal, by which its owner can start the next one. Two of them wait for the server, the rate
 * exchange for its reply and the rights step for the list; the other two complete as soon as their
 * packets are written.
 */
#include "requests/setupsteps.h"

#include "coders/familylistcoders.h"
#include "coders/fixedbodycoders.h"
#include "coders/setcapabilitiescoder.h"
#include "oscarconnection.h"
#include "oscarconstants.h"
#include "requests/contactlistrequest.h"
#include "requests/setstatusrequest.h"
#include "snacfamilies.h"
#include <zyl/network/check.h>

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kClientReady = 0x0002;
constexpr unsigned short kRateRequest = 0x0006;
constexpr unsigned short kRateReply = 0x0007;
constexpr unsigned short kRateAck = 0x0008;
constexpr unsigned short kSelfInfoRequest = 0x000E;

// This subtype is used with the list, location, buddy and privacy families; the family in the SNAC
// header tells the requests apart. Messaging has a number of its own below.
constexpr unsigned short kRightsRequest = 0x0002;
constexpr unsigned short kMessagingRightsRequest = 0x0004;
constexpr unsigned short kMessagingParameters = 0x0002;
constexpr unsigned short kSetCapabilities = 0x0004;

// The list rights asked for: item types up to 0x0F.
QByteArray const kListRightsBody = QByteArray::fromHex("000b0002000f");
// The buddy-list rights asked for.
QByteArray const kBuddyRightsBody = QByteArray::fromHex("000500020003");

} // namespace

CSetupConnectionProcess::CSetupConnectionProcess(COscarConnection* a_session, OscarSocket* a_socket)
    : COscarQuery(a_session)
{
    // The socket is passed in because the session's own may not be this one during set-up.
    setSocket(a_socket);
}

void CSetupConnectionProcess::start()
{
    OscarPacket packet;
    addFlapHeader(&packet, 2);
    addSnacHeader(&packet, kGenericFamily, kRateRequest, true, 0);
    writePacket<CRigthsRequestCoder>(packet);
}

void CSetupConnectionProcess::onResponse(OscarPacket* a_packet)
{
    _SNAC_HEADER const header = a_packet->value<_SNAC_HEADER>(NValues::SnacHeader);
    // A packet other than the rate reply or the family's error does not belong to this step, so it
    // is treated as a programming error and not as a failed connection.
    if (header.family != kGenericFamily || (header.subtype != kRateReply && header.subtype != kErrorSubtype))
        throw CInvalidImplementationException();
    // Done for both outcomes, before the step ends, so the session keeps no entry for an answered
    // request.
    if (COscarConnection* const owner = session())
        owner->unregisterRequest(header.requestId);
    if (header.subtype == kErrorSubtype) {
        emit failed();
        return;
    }
    OscarPacket ack;
    addFlapHeader(&ack, 2);
    // The acknowledgement is not registered, as no reply to it is awaited; the step completes once
    // it is written.
    addSnacHeader(&ack, kGenericFamily, kRateAck, false, 0);
    writePacket<CRateInfoAskCoder>(ack);
    emit complete();
}

CRightsRequest::CRightsRequest(COscarConnection* a_session, OscarSocket* a_socket)
    : COscarQuery(a_session)
{
    setSocket(a_socket);
}

void CRightsRequest::start()
{
    // This and the other rights requests are registered, but their replies end in the empty
    // onResponse() below. Only the contact list decides how this step ends.
    sendSimpleSnac(kGenericFamily, kSelfInfoRequest, true);
    sendSnacRawData(kListFamily, kRightsRequest, kListRightsBody, true);
    auto* const list = new CContactListRequest(session(), connection());
    // The callbacks are attached before launch(), so that a list query that ends during its start
    // is not missed. The session's listLoaded() hears of the same success as this step.
    ZYL_NETWORK_CHECK(list->addErrback(this, SLOT(onListQueryFailed())));
    ZYL_NETWORK_CHECK(list->addCallback(this, SLOT(onListLoaded())));
    ZYL_NETWORK_CHECK(list->addCallback(session(), SLOT(listLoaded())));
    list->launch();
    // These requests go out without waiting for the list, whose answer may take several packets.
    sendSimpleSnac(kLocationFamily, kRightsRequest, true);
    sendSnacRawData(kBuddyFamily, kRightsRequest, kBuddyRightsBody, true);
    sendSimpleSnac(kMessagingFamily, kMessagingRightsRequest, true);
    sendSimpleSnac(kPrivacyFamily, kRightsRequest, true);
}

void CRightsRequest::onResponse(OscarPacket*) { }

void CRightsRequest::onListLoaded()
{
    emit complete();
}

// A list that cannot load fails the set-up rather than leaving it waiting.
void CRightsRequest::onListQueryFailed()
{
    failWith(NErrors::UnknownError);
}

CSetCapabilitiesRequest::CSetCapabilitiesRequest(COscarConnection* a_session, OscarSocket* a_socket)
    : COscarQuery(a_session)
{
    setSocket(a_socket);
}

void CSetCapabilitiesRequest::start()
{
    OscarPacket packet;
    addFlapHeader(&packet, 2);
    // No reply is registered, so complete() below means that the list was written, not that the
    // server accepted it.
    addSnacHeader(&packet, kLocationFamily, kSetCapabilities, false, 0);
    packet.appendValue(m_capabilities, NValues::Params);
    writePacket<CSetCapabilitiesCoder>(packet);
    emit complete();
}

void CSetCapabilitiesRequest::onResponse(OscarPacket*) { }

// Status word, icon and text are copied from the session now; a target status changed between here
// and start() is not sent by this step.
CSetupSessionRequest::CSetupSessionRequest(
    COscarConnection* a_session, OscarSocket* a_socket, unsigned int a_serviceMode)
    : COscarQuery(a_session)
    , m_serviceMode(a_serviceMode)
    , m_statusIcon(a_session ? a_session->targetXStatusMood() : QString())
    , m_statusText(a_session ? a_session->targetXStatusText() : QString())
    , m_targetStatus(a_session ? a_session->targetStatusWord() : 0)
{
    setSocket(a_socket);
}

void CSetupSessionRequest::start()
{
    // Mode 0 is a main session, which announces its capabilities, message settings and status
    // before it reports ready. Another mode, such as the icon service, skips all three and only
    // reports ready.
    if (m_serviceMode == 0) {
        sendCapabilities();
        setupMessageChannel();
        setStatus();
    }
    sendClientReady();
    // Completes without waiting for the status reply, which is handled by a query of its own.
    emit complete();
}

void CSetupSessionRequest::onResponse(OscarPacket*) { }

void CSetupSessionRequest::sendCapabilities()
{
    // The query is a child of the session, not of this step, so it does not depend on how long
    // this step lives.
    auto* const capabilities = new CSetCapabilitiesRequest(session(), connection());
    capabilities->setCapabilities(gCapabilities);
    capabilities->launch();
}

void CSetupSessionRequest::setupMessageChannel()
{
    OscarPacket packet;
    addFlapHeader(&packet, 2);
    addSnacHeader(&packet, kMessagingFamily, kMessagingParameters, false, 0);
    writePacket<CSetupMessagingCoder>(packet);
}

void CSetupSessionRequest::setStatus()
{
    auto* const status = new CSetStatusRequest(session(), connection());
    // A refusal can arrive after this step has completed, so it is reported to the session and not
    // to this request.
    if (COscarConnection* const owner = session())
        ZYL_NETWORK_CHECK(QObject::connect(status, SIGNAL(failed()), owner, SLOT(onSignOnStatusFailed())));
    status->addDcInfo();
    status->setTargetStatus(m_targetStatus);
    // Either one is enough. With both empty the parts are 0x08 | 0x01 = 0x09; with an icon or a
    // text they become 0x0B.
    if (!m_statusText.isEmpty() || !m_statusIcon.isEmpty())
        status->setExtendedStatus(m_statusIcon, m_statusText);
    status->launch();
}

void CSetupSessionRequest::sendClientReady()
{
    OscarPacket packet;
    addFlapHeader(&packet, 2);
    // Registered so that a reply is routed to this query, where the empty onResponse() drops it.
    addSnacHeader(&packet, kGenericFamily, kClientReady, true, 0);
    // The mode goes along as a value for the coder, 0 for a main session.
    packet.appendValue(m_serviceMode, NValues::ServiceMode);
    writePacket<CClientReadyCoder>(packet);
}

} // namespace NZylNetwork::NOscar
