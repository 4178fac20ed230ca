#include "mailruconnection.h"

#include "mrimpacketheader.h"
#include "mrimsocket.h"
#include "requests/mrimquery.h"
#include <zyl/network/baseprotocol.h>
#include <zyl/network/check.h>
#include <zyl/network/queryerror.h>
#include <zyl/network/timescale.h>
#include <zyl/protocol/iaccountinternal.h>

#include <QTimerEvent>

namespace NZylNetwork::NMailRu {

using namespace NErrors;

CMailRuConnection::CMailRuConnection(IAccountInternal* a_account, CBaseProtocol* a_protocol)
    : CBaseConnection(a_account, a_protocol)
{
}

CMailRuConnection::~CMailRuConnection()
{
    detachQueries();
}

bool CMailRuConnection::isValidUin(QString const& a_uin) const
{
    CBaseProtocol const* const owner = parentProtocol();
    return owner && owner->isSupportedAccountUin(a_uin);
}

void CMailRuConnection::requestAutorization(QString const&, QString const&) { }

void CMailRuConnection::useSocket(CMrimSocket* a_socket)
{
    m_socket = a_socket;
    m_socket->setParent(this);
    ZYL_NETWORK_CHECK(QObject::connect(m_socket, SIGNAL(newPacket()), this, SLOT(onNewPacket())));
    ZYL_NETWORK_CHECK(QObject::connect(m_socket, SIGNAL(stateChanged()), this, SLOT(onConnectionStateChanged())));
}

CMrimSocket* CMailRuConnection::socket() const
{
    return m_socket;
}

void CMailRuConnection::setDefaultHandler(CMrimQuery* a_handler)
{
    m_defaultHandler = a_handler;
}

quint32 CMailRuConnection::nextSequenceNum()
{
    return ++m_sequence;
}

quint64 CMailRuConnection::nextMessageCookie()
{
    return ++m_messageCookie;
}

quint32 CMailRuConnection::nextTransferCookie()
{
    return ++m_transferCookie;
}

void CMailRuConnection::registerRequest(quint32 a_sequence, CMrimQuery* a_query)
{
    if (m_requests.value(a_sequence))
        throw CInvalidImplementationException();
    m_requests.insert(a_sequence, a_query);
}

void CMailRuConnection::unregisterRequest(quint32 a_sequence)
{
    m_requests.remove(a_sequence);
}

void CMailRuConnection::processPacket(XPacket<CMailRuParser>* a_packet)
{
    auto const header = a_packet->value<mrim_packet_header_t>(kMrimHeaderValue);
    if (CMrimQuery* const waiting = m_requests.value(header.seq))
        waiting->onResponse(a_packet);
    else if (m_defaultHandler)
        m_defaultHandler->onResponse(a_packet);
}

void CMailRuConnection::onNewPacket()
{
    if (!m_socket || sender() != m_socket || !m_socket->hasPackets())
        return;
    std::unique_ptr<XPacket<CMailRuParser>> const packet = m_socket->takePacket();
    try {
        processPacket(packet.get());
    } catch (CProtocolException const&) {
        ZYL_NETWORK_CHECK(!"a received MRIM packet could not be handled");
    }
}

void CMailRuConnection::onConnectionStateChanged()
{
    if (!m_socket || sender() != m_socket || m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    ProtocolErrors error = NoError;
    if (m_defaultHandler && m_defaultHandler->hasErrors())
        error = m_defaultHandler->lastError();
    else if (m_socket->endedByFault())
        error = NetworkError;
    failWaitingQueries();
    quint64 const cookie = m_pendingDisconnect;
    m_pendingDisconnect = 0;
    if (m_defaultHandler)
        m_defaultHandler->close();
    m_defaultHandler = nullptr;
    m_socket->deleteLater();
    m_socket = nullptr;
    setState(csDisconnected, cookie, error);
}

void CMailRuConnection::failWaitingQueries()
{
    QList<QPointer<CMrimQuery>> const waiting = m_requests.values();
    m_requests.clear();
    for (QPointer<CMrimQuery> const& query : waiting) {
        if (query)
            query->failWith(NetworkError);
    }
}

CQuery* CMailRuConnection::connect()
{
    return failing(NotConnected);
}

void CMailRuConnection::disconnect(quint64 a_cookie)
{
    IAccountInternal* const account = parentAccount();
    if (m_pendingDisconnect != 0) {
        if (account)
            account->onError(a_cookie, AlreadyInProgress);
    } else if (m_socket) {
        m_pendingDisconnect = a_cookie;
        // From the event loop, so that the call answers before the socket
        // reports its end, however fast that comes.
        QMetaObject::invokeMethod(
            m_socket, [socket = m_socket] { socket->close(); }, Qt::QueuedConnection);
    } else if (account) {
        account->onError(a_cookie, NotConnected);
    }
}

CQuery* CMailRuConnection::createChangeStatusRequest()
{
    return failing(NotConnected);
}

CQuery* CMailRuConnection::createChangeExStatusRequest()
{
    return failing(NotConnected);
}

CQuery* CMailRuConnection::createAddGroupRequest(QString const&)
{
    return failing(NotConnected);
}

CQuery* CMailRuConnection::createRenameGroupRequest(QVariant const&, QString const&, QString const&)
{
    return failing(NotConnected);
}

CQuery* CMailRuConnection::createRemoveGroupRequest(QVariant const&)
{
    return failing(NotConnected);
}

CQuery* CMailRuConnection::createAddContactRequest(QString const&, QVariant const&, QString const&)
{
    return failing(NotConnected);
}

CQuery* CMailRuConnection::createModifyContactRequest(QString const&, QHash<QString, QVariant> const&)
{
    return failing(NotConnected);
}

CQuery* CMailRuConnection::createMoveContactRequest(QString const&, QVariant const&, QVariant const&)
{
    return failing(NotConnected);
}

CQuery* CMailRuConnection::createRemoveContactRequest(QString const&, QVariant const&)
{
    return failing(NotConnected);
}

CMessageSendQuery* CMailRuConnection::createSendMessageRequest(QString const&, QHash<QString, QVariant> const&)
{
    return new CMessageSendError(this, NotConnected);
}

CBaseRequest* CMailRuConnection::createSendFilesRequest(QString const&, QStringList const&)
{
    return nullptr;
}

CQuery* CMailRuConnection::createSearchRequest(QHash<QString, QVariant> const&, quint16)
{
    return failing(NotConnected);
}

CQuery* CMailRuConnection::createAvatarRequest(QString const&)
{
    return failing(NotConnected);
}

CQuery* CMailRuConnection::createUploadAvatarRequest(QByteArray const&)
{
    return failing(NoImplement);
}

CQuery* CMailRuConnection::createSetInfoRequest(QHash<QString, QVariant> const&)
{
    return failing(NotSupported);
}

void CMailRuConnection::authorizeContact(QString const&, bool, QString const&) { }

void CMailRuConnection::onContactTyping(QString const& a_uin)
{
    startTimerFor(a_uin);
    onTypingNotify(a_uin, NValues::TypingBegun);
}

void CMailRuConnection::onMessageFrom(QString const& a_uin)
{
    killTimerFor(a_uin);
}

void CMailRuConnection::timerEvent(QTimerEvent* a_event)
{
    for (auto timer = m_typingTimers.begin(); timer != m_typingTimers.end(); ++timer) {
        if (timer.value() == a_event->timerId()) {
            QString const uin = timer.key();
            killTimerFor(uin);
            return;
        }
    }
    CBaseConnection::timerEvent(a_event);
}

void CMailRuConnection::startTimerFor(QString const& a_uin)
{
    killTimerFor(a_uin);
    m_typingTimers.insert(a_uin, startTimer(scaledInterval(kTypingNoticeMs)));
}

void CMailRuConnection::killTimerFor(QString const& a_uin)
{
    auto const timer = m_typingTimers.find(a_uin);
    if (timer == m_typingTimers.end())
        return;
    onTypingNotify(a_uin, NValues::TypingFinished);
    killTimer(timer.value());
    m_typingTimers.erase(timer);
}

CQuery* CMailRuConnection::failing(ProtocolErrors a_code)
{
    return new CQueryError(this, a_code);
}

} // namespace NZylNetwork::NMailRu
