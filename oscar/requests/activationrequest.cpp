/*
 * Takes a freshly opened connection to a working session by reacting to the server's frames. The
 * hello triggers start, which chains the rate and rights queries without launching them;
 * readyToSetup sets the chain off, and its last link calls activate. A single timer covers two
 * waits in turn, one before the rate step and one after client ready, and m_clientReadySent tells
 * which of them has run out.
 */
#include "requests/activationrequest.h"

#include "coders/familylistcoders.h"
#include "coders/newconnectioncoder.h"
#include "oscarconnection.h"
#include "requests/setupsteps.h"
#include "snacfamilies.h"
#include <zyl/network/check.h>
#include <zyl/network/timescale.h>

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kServerReady = 0x0003;
constexpr unsigned short kMessageOfTheDay = 0x0013;
constexpr unsigned short kFamilyVersions = 0x0017;
constexpr unsigned short kVersionsReply = 0x0018;

constexpr unsigned short kSessionReady = 0x0002;

constexpr unsigned short kListActivation = 0x0007;

} // namespace

CActivationRequest::CActivationRequest(
    COscarConnection* a_session, OscarSocket* a_socket, QByteArray const& a_cookie, unsigned int a_serviceMode)
    : COscarQuery(a_session)
    , m_authCookie(a_cookie)
    , m_serviceMode(a_serviceMode)
{
    setSocket(a_socket);
    // Each wait has to be started anew, so one start gives at most one call of onServerQuiet.
    m_quiet.setSingleShot(true);
    QObject::connect(&m_quiet, &QTimer::timeout, this, &CActivationRequest::onServerQuiet);
}

void CActivationRequest::onResponse(OscarPacket* a_packet)
{
    if (hasEnded())
        return;
    // Frames on channel 1 carry no SNAC header, so they are dealt with before the header is read
    // below.
    if (a_packet->value<_FLAP_HEADER>(NValues::FlapHeader).channel == 1) {
        start();
        return;
    }
    _SNAC_HEADER const header = a_packet->value<_SNAC_HEADER>(NValues::SnacHeader);
    if (header.family == kGenericFamily)
        handleGenericPacket(header);
    else if (header.family == kServerFamily && header.subtype == kSessionReady) {
        // The answer came, so the fallback that would count the session as ready is called off.
        m_quiet.stop();
        emit complete();
    }
}

void CActivationRequest::handleGenericPacket(_SNAC_HEADER const& a_header)
{
    switch (a_header.subtype) {
    case kServerReady:
        sendCapabilities();
        break;
    case kMessageOfTheDay:
        startSetup();
        break;
    case kVersionsReply:
        // A service session does not wait for a message of the day. In the main session a repeated
        // 01/18 after the set-up has begun must not restart the timer, which may by then be timing
        // the wait for 0B/02.
        if (m_serviceMode != 0)
            startSetup();
        else if (!m_setupStarted)
            m_quiet.start(scaledInterval(kQuietServerMs));
        break;
    default:
        break;
    }
}

void CActivationRequest::startSetup()
{
    // After client ready m_quiet is the wait for 0B/02: a message of the
    // day that comes late must not stop it.
    if (m_setupStarted)
        return;
    m_quiet.stop();
    // Set before the signal, so that a call made from a connected slot already finds the set-up
    // started.
    m_setupStarted = true;
    emit readyToSetup();
}

void CActivationRequest::onServerQuiet()
{
    if (hasEnded())
        return;
    // Without scaling, a server silent after 01/18 at 0 ms gets the rate step at 1000 ms; if
    // client ready then goes out at 1400 ms, the session completes at 2400 ms.
    if (!m_clientReadySent) {
        qCDebug(networkLog) << "No message of the day after the family versions; the set-up goes on without it";
        startSetup();
        return;
    }
    qCDebug(networkLog) << "No 0B/02 after client ready; the session counts as ready";
    emit complete();
}

// Wires the whole chain before readyToSetup can fire. A service session goes from rates straight
// to activate; the main session puts the rights query in between, and a failure of either query
// ends in onQueryFailed.
void CActivationRequest::start()
{
    sendNewConnection();
    COscarConnection* const owner = session();
    auto* const rates = new CSetupConnectionProcess(owner, connection());
    ZYL_NETWORK_CHECK(QObject::connect(this, SIGNAL(readyToSetup()), rates, SLOT(launch())));
    ZYL_NETWORK_CHECK(QObject::connect(rates, SIGNAL(failed()), this, SLOT(onQueryFailed())));
    if (m_serviceMode != 0) {
        ZYL_NETWORK_CHECK(QObject::connect(rates, SIGNAL(complete()), this, SLOT(activate())));
        return;
    }
    auto* const rights = new CRightsRequest(owner, connection());
    ZYL_NETWORK_CHECK(QObject::connect(rights, SIGNAL(failed()), this, SLOT(onQueryFailed())));
    ZYL_NETWORK_CHECK(rates->addNextQuery(rights));
    ZYL_NETWORK_CHECK(QObject::connect(rights, SIGNAL(complete()), this, SLOT(activate())));
}

void CActivationRequest::sendNewConnection()
{
    OscarPacket packet;
    addFlapHeader(&packet, 1);
    packet.appendValue(m_authCookie, NValues::Cookie);
    writePacket<CNewConnectionCoder>(packet);
}

void CActivationRequest::sendCapabilities()
{
    OscarPacket packet;
    addFlapHeader(&packet, 2);
    addSnacHeader(&packet, kGenericFamily, kFamilyVersions, false, 0);
    packet.appendValue(m_serviceMode, NValues::ServiceMode);
    writePacket<CCapabilitiesCoder>(packet);
}

void CActivationRequest::activate()
{
    if (m_serviceMode == 0)
        sendSimpleSnac(kListFamily, kListActivation, false);
    auto* const setup = new CSetupSessionRequest(session(), connection(), m_serviceMode);
    // Connected before the launch, because a completion signalled during launch would otherwise be
    // lost.
    if (m_serviceMode != 0)
        ZYL_NETWORK_CHECK(QObject::connect(setup, SIGNAL(complete()), this, SIGNAL(complete())));
    setup->launch();
    // The launch may already have ended this request, and then no wait is begun. The flag goes up
    // before the timer starts, so the timeout takes the second branch of onServerQuiet.
    if (m_serviceMode == 0 && !hasEnded()) {
        m_clientReadySent = true;
        m_quiet.start(scaledInterval(kQuietServerMs));
    }
}

// A step that fails after this request has ended is not reported again.
void CActivationRequest::onQueryFailed()
{
    if (!hasEnded())
        emit failed();
}

} // namespace NZylNetwork::NOscar
