#pragma once

#include <QObject>
#include <QString>
#include <QTcpServer>

namespace NSandbox::NMrim {

// The stand-in's login server: on each connection it writes the address of
// the MRIM server and closes, or plays the fault it is given.
class CMrimLoginServer : public QObject
{
    Q_OBJECT
public:
    enum class Fault
    {
        None,
        // The address followed by "\r\n".
        TrailingLineBreak,
        // Writes nothing and keeps the connection open.
        Silent,
        // Closes without writing.
        CloseWithoutText,
        // Names a port nobody listens on.
        ClosedPort,
        // A text that is no "host:port".
        NotAnAddress,
    };

    explicit CMrimLoginServer(QObject* a_parent = nullptr);
    ~CMrimLoginServer() override;

    // On 127.0.0.1; port 0 takes a free one.
    bool listen(quint16 a_port = 0);
    quint16 port() const;
    QString address() const;

    // "host:port" of the MRIM server.
    void setServerAddress(QString const& a_address);
    void setFault(Fault a_fault);
    // Connections accepted so far.
    int connectionCount() const;

private:
    void onNewConnection();
    QString closedAddress();

    QTcpServer m_server;
    // Bound without listening while the server lives, so that the port it
    // names refuses and no other program takes it meanwhile.
    int m_refusingSocket = -1;
    quint16 m_refusingPort = 0;
    QString m_serverAddress;
    Fault m_fault = Fault::None;
    int m_connections = 0;
};

} // namespace NSandbox::NMrim
