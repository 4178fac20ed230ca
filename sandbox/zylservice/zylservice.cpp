/*
 * Turns each accepted local connection into a CServiceSession and gathers what the sessions
 * report. m_sessions holds guarded pointers: an entry becomes null when its session is destroyed
 * but keeps its place, so the index serves as the connection's number in m_allRequests. The
 * certificate and key have to be set before a TLS client connects, because they are read as its
 * connection comes in.
 */
#include "zylservice.h"

#include <QHostAddress>
#include <QSslSocket>

#include <utility>

namespace NSandbox {

CZylService::CZylService(Transport a_transport, QObject* a_parent)
    : QTcpServer(a_parent)
    , m_transport(a_transport)
{
}

CZylService::~CZylService() = default;

void CZylService::setCertificate(QSslCertificate const& a_certificate, QSslKey const& a_key)
{
    m_certificate = a_certificate;
    m_key = a_key;
}

bool CZylService::start(quint16 a_port)
{
    return listen(QHostAddress::LocalHost, a_port);
}

CServiceSession* CZylService::session() const
{
    // Only the last entry is looked at: once the newest session is gone the result is null, even
    // if an older one still lives.
    return m_sessions.isEmpty() ? nullptr : m_sessions.last().data();
}

QList<RecordedRequest> CZylService::requests() const
{
    CServiceSession* const newest = session();
    return newest ? newest->requests() : QList<RecordedRequest>();
}

void CZylService::releaseBot(QString const& a_login)
{
    options.heldBots.remove(a_login);
    // The list is emptied before the loop, so that answers of other logins can be appended back in
    // their order without changing the list being walked.
    QList<nlohmann::json> const held = std::exchange(options.heldAnswers, {});
    for (nlohmann::json const& contact : held) {
        if (QString::fromStdString(contact.value("login", std::string())) == a_login)
            writeFromBot(options, contact);
        else
            options.heldAnswers.append(contact);
    }
}

QString CZylService::issueCookie(QString const& a_login, QString const& a_network)
{
    return NSandbox::issueCookie(
        options, { { "login", a_login.toStdString() }, { "network", a_network.toStdString() } }, QStringLiteral("c-"));
}

void CZylService::incomingConnection(qintptr a_descriptor)
{
    auto* socket = new QSslSocket;
    if (!socket->setSocketDescriptor(a_descriptor)) {
        delete socket;
        return;
    }
    auto* session = new CServiceSession(socket, options, this);
    int const number = m_sessions.size();
    connect(session, &CServiceSession::requestReceived, this, [this, session, number] {
        m_allRequests.append({ number, session->requests().constLast() });
        emit requestReceived();
    });
    m_sessions.append(session);
    // With Drop or NoHandshake a TLS client gets its TCP connection, but no handshake is started
    // here.
    bool const encrypts = options.onAccept != ServiceOptions::OnAccept::Drop
        && options.onAccept != ServiceOptions::OnAccept::NoHandshake;
    if (m_transport == Transport::Tls && encrypts) {
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        socket->startServerEncryption();
    }
    emit sessionStarted();
}

} // namespace NSandbox
