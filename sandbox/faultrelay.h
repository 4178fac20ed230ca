#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>

class QTcpSocket;

namespace NSandbox {

// How one protocol frames its packets: a header that holds the length of
// the body after it.
struct Framing
{
    int headerSize;
    int lengthOffset;
    int lengthSize;
    bool littleEndian;
};

// OSCAR's FLAP and MRIM's packet header.
extern Framing const kOscarFraming;
extern Framing const kMrimFraming;

// What a relay does to a connection once the server has sent it the
// chosen number of packets.
enum class Fault
{
    None,
    // Closes the connection.
    Drop,
    // Passes nothing more either way, and keeps the connection open.
    Silent,
    // Sends bytes that are no packet, then passes nothing more.
    Garbage,
};

// A relay in front of a server, on a free port of 127.0.0.1, that breaks
// each connection as told, so that the client's recovery can be tried.
class CFaultRelay : public QObject
{
    Q_OBJECT
public:
    CFaultRelay(Framing const& a_framing, Fault a_fault, int a_afterPackets, QObject* a_parent = nullptr);

    bool listen(QHostAddress const& a_server, quint16 a_serverPort);
    // Only the first a_count connections get the fault, the later ones
    // pass untouched, so that a client's recovery can be watched; below
    // zero every connection does.
    void setFaultyConnections(int a_count) { m_faultyConnections = a_count; }
    // host:port, as the servers name their addresses.
    QString address() const;

private:
    void onConnection();
    void relay(QTcpSocket* a_client, QTcpSocket* a_server);
    // Takes the packet at the front of the bytes the server sent; false
    // while it is not whole.
    bool takePacket(QByteArray& a_pending) const;
    void breakConnection(QTcpSocket* a_client, QTcpSocket* a_server);

    Framing m_framing;
    Fault m_fault;
    int m_afterPackets;
    QTcpServer m_listener;
    QHostAddress m_server;
    quint16 m_serverPort = 0;
    int m_faultyConnections = -1;
    int m_connections = 0;
};

} // namespace NSandbox
