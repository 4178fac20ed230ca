/*
 * Plays a timed script of bytes to one client from the test's own event loop, which must run for
 * anything to happen. Accepting the client starts the first step, each step schedules the next,
 * and incoming bytes are gathered independently.
 */
#include "network/fakes/scriptedbyteserver.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <stdexcept>
#include <utility>

CScriptedByteServer::CScriptedByteServer(QList<Step> a_script, QObject* a_parent)
    : QObject(a_parent)
    , m_script(std::move(a_script))
{
    if (!m_server.listen(QHostAddress::LocalHost))
        throw std::runtime_error("the scripted server cannot listen on loopback");
    connect(&m_server, &QTcpServer::newConnection, this, &CScriptedByteServer::onNewConnection);
}

QString CScriptedByteServer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

quint16 CScriptedByteServer::port() const
{
    return m_server.serverPort();
}

void CScriptedByteServer::onNewConnection()
{
    QTcpSocket* client = m_server.nextPendingConnection();
    // The first client is kept for good, so later ones are dropped even after it disconnects.
    if (m_client) {
        client->abort();
        client->deleteLater();
        return;
    }
    m_client = client;
    m_client->setParent(this);
    connect(m_client, &QTcpSocket::readyRead, this, [this] { m_received += m_client->readAll(); });
    playNext();
}

void CScriptedByteServer::playNext()
{
    if (m_played == m_script.size())
        return;
    QTimer::singleShot(m_script.at(m_played).pauseMs, this, [this] {
        m_client->write(m_script.at(m_played).bytes);
        m_client->flush();
        // Slots get the index from 0, while stepsPlayed() already counts this step.
        emit stepPlayed(m_played++);
        playNext();
    });
}
