#pragma once

#include "servicesession.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

namespace NSandbox {

// The stand-in of the Zyl service: listens on 127.0.0.1 with TLS or plain
// TCP, speaks the service's XML stream and JSON-RPC envelopes, records every
// request and answers from the options (faults on demand included).
class CZylService : public QTcpServer
{
    Q_OBJECT
public:
    enum class Transport
    {
        Tls,
        Plain
    };

    explicit CZylService(Transport a_transport, QObject* a_parent = nullptr);
    ~CZylService() override;

    // Presented to TLS clients.
    void setCertificate(QSslCertificate const& a_certificate, QSslKey const& a_key);
    // Port 0 takes a free one.
    bool start(quint16 a_port = 0);
    quint16 port() const { return serverPort(); }
    // Stops listening: new connections are refused.
    void refuseConnections() { close(); }

    ServiceOptions options;

    // A cookie for the contact's login, as a bot would send it: "c-1", "c-2"…
    QString issueCookie(QString const& a_login, QString const& a_network);

    // Lets the bot of the login answer: its kept answers now, in their
    // order, and later ones at once.
    void releaseBot(QString const& a_login);

    int sessionCount() const { return m_sessions.size(); }
    // The newest connection, null before the first or once it has gone.
    CServiceSession* session() const;
    // The newest connection's requests; none without one.
    QList<RecordedRequest> requests() const;
    // Every connection's requests in the order they came, each with the
    // number of its connection, from 0.
    QList<QPair<int, RecordedRequest>> allRequests() const { return m_allRequests; }

signals:
    void sessionStarted();
    void requestReceived();

protected:
    void incomingConnection(qintptr a_descriptor) override;

private:
    Transport m_transport;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QList<QPointer<CServiceSession>> m_sessions;
    QList<QPair<int, RecordedRequest>> m_allRequests;
};

} // namespace NSandbox
