#include "oscarconnection.h"

#include "coders/closecoder.h"
#include "filetransferrequest.h"
#include "loginhash.h"
#include "oscaravatarconnection.h"
#include "oscarcontactlist.h"
#include "oscaricqprotocol.h"
#include "requests/defaultrequest.h"
#include "requests/openconnectionrequest.h"
#include "requests/setstatusrequest.h"
#include "snacfamilies.h"
#include "statuscodec.h"
#include <zyl/network/baseprotocol.h>
#include <zyl/network/check.h>
#include <zyl/network/queryerror.h>
#include <zyl/network/timescale.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/iprotocolplugin.h>

#include <QPointer>
#include <QRandomGenerator>

namespace NZylNetwork::NOscar {

using namespace NErrors;

namespace {

constexpr unsigned char kCloseChannel = 4;

constexpr unsigned short kSelfInfo = 0x000F;

// A start value of the FLAP sequence: the low three bits of the random word
// are replaced by those of the negated sum of its 3-bit shifts, then 3 is added.
quint16 sequenceStart(quint32 a_random)
{
    quint16 const word = quint16(a_random & 0xFFFF);
    quint32 sum = 0;
    for (quint16 shifted = word >> 3; shifted != 0; shifted >>= 3)
        sum += shifted;
    quint16 const low = quint16((0u - sum) & 7);
    return quint16(((word & ~7) | low) + 3);
}

} // namespace

COscarConnection::COscarConnection(IAccountInternal* a_account, CBaseProtocol* a_protocol)
    : CBaseConnection(a_account, a_protocol)
    , m_random([] { return QRandomGenerator::global()->generate(); })
{
    m_disconnectTimer.setSingleShot(true);
    QObject::connect(&m_disconnectTimer, &QTimer::timeout, this, &COscarConnection::onDisconnectTimeout);
    m_offlineRetry.setSingleShot(true);
    QObject::connect(&m_offlineRetry, &QTimer::timeout, this, &COscarConnection::checkOfflines);
    initSequreId();
}

COscarConnection::~COscarConnection()
{
    detachQueries();
    // Its requests fail as they go; this session is no longer there to report them.
    if (COscarAvatarConnection* const avatar = m_avatar) {
        for (QObject* const request : avatar->children())
            QObject::disconnect(request, nullptr, this, nullptr);
        delete avatar;
    }
    freeTransfers();
    delete m_socket;
}

bool COscarConnection::isValidUin(QString const& a_uin) const
{
    IProtocol const* const owner = protocol();
    IProtocolPlugin const* const plugin = owner ? owner->plugin() : nullptr;
    return plugin && plugin->isSupportedUin(a_uin);
}

QString COscarConnection::password() const
{
    auto const* const owner = qobject_cast<COscarIcqProtocol const*>(parentProtocol());
    return loginPassword(CBaseConnection::password(), owner && owner->checksWholePassword());
}

quint16 COscarConnection::nextSequreId()
{
    return m_sequence++;
}

quint32 COscarConnection::nextSnacRequestId()
{
    return m_snacRequestId++;
}

void COscarConnection::setRandomSource(RandomSource a_source)
{
    m_random = std::move(a_source);
}

void COscarConnection::initSequreId()
{
    m_sequence = sequenceStart(m_random());
}

OscarSocket* COscarConnection::socket() const
{
    return m_socket;
}

void COscarConnection::registerRequest(COscarQuery* a_query, quint32 a_requestId, quint16 a_family)
{
    if (m_requests.value(a_requestId).query)
        throw CInvalidImplementationException();
    m_requests.insert(a_requestId, { a_query, a_family });
}

void COscarConnection::unregisterRequest(quint32 a_requestId)
{
    m_requests.remove(a_requestId);
}

COscarQuery* COscarConnection::handlerFor(OscarPacket const& a_packet)
{
    // A server's SNAC of another family that happens to carry the id (an
    // error notice, a message) is no reply to the query.
    _SNAC_HEADER const header = a_packet.value<_SNAC_HEADER>(NValues::SnacHeader);
    Registration const registration = m_requests.value(header.requestId);
    if (registration.query && registration.family == header.family)
        return registration.query.data();
    // An own-information update under an id of the server's own answers a
    // waiting change only when it shows the asked status: one of another
    // session of the account, or an address change, goes to the session.
    bool const selfInfo = header.family == kGenericFamily && header.subtype == kSelfInfo;
    if (selfInfo && m_pendingStatus && !m_pendingStatus->hasEnded() && m_pendingStatus->isShownBy(a_packet))
        return m_pendingStatus.data();
    return nullptr;
}

void COscarConnection::processPacket(OscarPacket* a_packet)
{
    m_packetArrival = QDateTime();
    if (a_packet->contains(NValues::SnacHeader)) {
        _SNAC_HEADER const header = a_packet->value<_SNAC_HEADER>(NValues::SnacHeader);
        if (QPointer<COscarQuery> const waiting = handlerFor(*a_packet)) {
            try {
                waiting->onResponse(a_packet);
            } catch (CProtocolWarningException const&) {
                // No other reply comes for the id: the query would wait for ever.
                qCDebug(networkLog) << "A reply its query cannot read ends that query: SNAC" << header.family
                                    << header.subtype;
                unregisterRequest(header.requestId);
                if (waiting)
                    waiting->failWith(UnknownError);
            }
            return;
        }
    }
    if (m_defaultHandler)
        m_defaultHandler->onResponse(a_packet);
}

void COscarConnection::setDefaultHandler(COscarQuery* a_handler)
{
    m_defaultHandler = a_handler;
}

void COscarConnection::onNewPacket()
{
    auto* const source = dynamic_cast<OscarSocket*>(sender());
    if (!source) {
        ZYL_NETWORK_CHECK(!"a packet signal from something other than an OSCAR socket");
        return;
    }
    if (!source->hasPackets())
        return;
    std::unique_ptr<OscarPacket> packet = source->takePacket();
    if (state() == csConnected)
        replayEarlyPackets();
    try {
        if (keepsUntilReady(*packet)) {
            if (m_earlyPackets.size() < kMaxEarlyPackets)
                m_earlyPackets.push_back(std::move(packet));
            else
                ZYL_NETWORK_CHECK(!"a packet kept until the session is ready");
            return;
        }
        processPacket(packet.get());
    } catch (CProtocolException const&) {
        ZYL_NETWORK_CHECK(!"a received OSCAR packet could not be handled");
    }
}

void COscarConnection::adoptSocket(OscarSocket* a_socket)
{
    m_socket = a_socket;
    m_socket->setParent(this);
    // The sign-on has connected it already; a hand-made session has not.
    QObject::connect(m_socket, &CIMSocket::newPacket, this, &COscarConnection::onNewPacket, Qt::UniqueConnection);
    ZYL_NETWORK_CHECK(QObject::connect(m_socket, SIGNAL(stateChanged()), this, SLOT(onConnectionStateChanged())));
    m_defaultHandler = nullptr;
}

CQuery* COscarConnection::connect()
{
    m_earlyPackets.clear();
    m_statusChangedSinceSignOn = false;
    newContactList();
    setState(csConnecting, 0, NoError);
    if (m_socket)
        return failing(AlreadyInProgress);
    auto* const request = new COpenConnectionRequest(this);
    m_openRequest = request;
    setDefaultHandler(request);
    ZYL_NETWORK_CHECK(QObject::connect(request, SIGNAL(bosResieved()), this, SLOT(initSequreId())));
    ZYL_NETWORK_CHECK(request->addCallback(this, SLOT(onReady())));
    return request;
}

void COscarConnection::onReady()
{
    auto* const request = qobject_cast<COpenConnectionRequest*>(sender());
    if (!request)
        return;
    OscarSocket* const socket = request->getConnection();
    if (!socket)
        return;
    adoptSocket(socket);
    setDefaultHandler(new CDefaultRequest(this));
    // Replayed once the base, whose callback comes after this one, has made
    // the session ready.
    QMetaObject::invokeMethod(this, &COscarConnection::replayEarlyPackets, Qt::QueuedConnection);
}

void COscarConnection::disconnect(quint64 a_cookie)
{
    IAccountInternal* const account = parentAccount();
    // Going offline while signing on calls the sign-on off; the base has
    // answered this cookie already.
    if (!m_socket && m_openRequest && !m_openRequest->hasEnded()) {
        m_openRequest->cancel();
        return;
    }
    if (!m_socket) {
        if (account)
            account->onError(a_cookie, NotConnected);
        return;
    }
    if (m_pendingDisconnect != 0 || m_disconnectTimer.isActive()) {
        if (account)
            account->onError(a_cookie, AlreadyInProgress);
        return;
    }
    m_pendingDisconnect = a_cookie;
    m_disconnectTimer.start(scaledInterval(kDisconnectTimeoutMs));
    OscarPacket packet;
    _FLAP_HEADER header;
    header.channel = kCloseChannel;
    header.sequence = nextSequreId();
    packet.appendValue(header, NValues::FlapHeader);
    packet.write<CCloseCoder>(m_socket);
}

void COscarConnection::onDisconnectTimeout()
{
    if (m_socket)
        m_socket->abort();
}

void COscarConnection::onConnectionStateChanged()
{
    if (!m_socket || sender() != m_socket || m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    ProtocolErrors error = m_defaultHandler && m_defaultHandler->hasErrors() ? m_defaultHandler->lastError() : NoError;
    // Nobody asked for this end.
    if (error == NoError && m_pendingDisconnect == 0)
        error = ConnectionLost;
    if (m_defaultHandler)
        m_defaultHandler->deleteLater();
    m_defaultHandler = nullptr;
    m_disconnectTimer.stop();
    m_externalIp = 0;
    m_contactAddresses.clear();
    m_earlyPackets.clear();
    quint64 const cookie = m_pendingDisconnect;
    m_pendingDisconnect = 0;
    // Gone before the account hears of it, so that a sign-on it starts at
    // once finds no session.
    m_socket->deleteLater();
    m_socket = nullptr;
    closeAvatarConnection();
    setState(csDisconnected, cookie, error);
    freeTransfers();
}

CQuery* COscarConnection::failing(ProtocolErrors a_code)
{
    return new CQueryError(this, a_code);
}

} // namespace NZylNetwork::NOscar
