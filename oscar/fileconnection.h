#pragma once

#include "parsers/oftparser.h"

#include <QAbstractSocket>
#include <QIODevice>
#include <QNetworkProxy>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QTcpSocket;

namespace NZylNetwork::NOscar {

class CFileTransferRequest;

// The announcement of one file.
struct OFT_FRAME
{
    quint64 cookie = 0;
    unsigned short totalFiles = 0;
    unsigned short filesLeft = 0;
    quint64 totalSize = 0;
    quint64 size = 0;
    // Seconds since 1970.
    unsigned int time = 0;
    unsigned int received = 0;
    QString name;
};

// The data connection of one file transfer, straight to the peer or through
// the rendezvous proxy: the proxy's commands, the OFT frames and the file
// bytes, which its request reads and writes.
class CFileConnection : public QObject
{
    Q_OBJECT
public:
    enum State
    {
        Unconnected = 0,
        DirectConnecting = 2,
        ArsConnecting = 3,
        ArsReady = 4,
        FileSent = 5,
        Connected = 6,
        Transferring = 7,
        Done = 8,
        ArsRefused = 9,
    };

    // How long a direct attempt may take before the proxy is tried, and how
    // long the proxy may take to pair this side with its peer.
    static constexpr int kDirectConnectMs = 5000;
    static constexpr int kArsConnectMs = 30000;

    // A connection that open() starts; ReadOnly receives, WriteOnly sends.
    CFileConnection(CFileTransferRequest* a_request, QIODevice::OpenModeFlag a_mode, QNetworkProxy const& a_proxy);
    // The sending side of a socket the listening server accepted.
    CFileConnection(CFileTransferRequest* a_request, QTcpSocket* a_socket);
    ~CFileConnection() override;

    CFileTransferRequest* request() const;

    // Connects straight to the peer (the proxy after 5000 ms or a refusal),
    // or, with the proxy flag set, to the proxy's relay.
    void open(unsigned int a_address, unsigned short a_port);
    // Asks the account's rendezvous proxy for a relay of its own: ArsReady
    // names it, for the peer to join with the cookie.
    void openRelay();
    // Ends the connection without a further signal; it goes later.
    void discard();

    void setCookie(quint64 a_cookie) { m_cookie = a_cookie; }
    quint64 cookie() const { return m_cookie; }
    void setArsState(bool a_ars) { m_isArs = a_ars; }
    bool isArs() const { return m_isArs; }
    // The proxy's relay is the peer's, proposed to this side: it is joined,
    // not created.
    void setArsJoin(bool a_join) { m_arsJoin = a_join; }
    unsigned int arsIp() const { return m_arsIp; }
    unsigned short arsPort() const { return m_arsPort; }
    QIODevice::OpenModeFlag mode() const { return m_mode; }
    State state() const { return m_state; }
    void setState(State a_state);

    void sendPrompt(OFT_FRAME const& a_frame);
    // Acknowledges the last prompt; an empty file is done at once.
    void acceptFile();
    void acceptResume();

signals:
    void stateChanged();
    void fileRequested(QString const& a_name, quint64 a_size, quint64 a_received);
    void fileComplete();
    void complete();
    // The peer or the proxy broke the transfer off, or sent what cannot be read.
    void failed();
    // Sending side: the peer's first answer carried the offer's cookie, or
    // another one; that peer is not the offer's recipient, and the
    // connection is closed.
    void confirmed();
    void refused();

public slots:
    void onStateChanged(QAbstractSocket::SocketState a_state);
    void onDataReady();
    void onBytesWritten();
    void checkConnectionState();

private slots:
    void onArsTimeout();

private:
    void watchSocket();
    void connectToArs(QString const& a_host, unsigned short a_port);
    QString arsHost() const;
    void loginArs();
    // Reads what the socket holds: file bytes and whole frames, in order.
    void readAvailable();
    void processPacket(std::unique_ptr<OftPacket> a_frame);
    void processArsReply(OftPacket const& a_reply);
    void processFrame(std::unique_ptr<OftPacket> a_frame);
    void finishFile();
    void writeFrame(OftPacket& a_frame);
    // Whether a_frame may be acted on; a sender hears only the recipient.
    bool isFromRecipient(OftPacket const& a_frame);
    void fail();
    // Aborts the socket once; false when it was ended already.
    bool abortOnce();

    QTcpSocket* m_socket = nullptr;
    State m_state = Unconnected;
    QNetworkProxy m_proxy;
    bool m_isArs = false;
    bool m_arsJoin = false;
    std::unique_ptr<OftPacket> m_packet;
    std::unique_ptr<CParser> m_parser;
    std::unique_ptr<OftPacket> m_lastFrame;
    quint64 m_cookie = 0;
    qint64 m_currentSize = 0;
    unsigned int m_arsIp = 0;
    unsigned short m_arsPort = 0;
    QIODevice::OpenModeFlag m_mode;
    bool m_dataReceived = false;
    bool m_discarded = false;
    bool m_failed = false;
    bool m_confirmed = false;
    QTimer m_arsTimer;
};

// The file name of a frame's name bytes, up to its first NUL, in the
// encoding the frame's encoding word names in its high half: 2 UTF-16BE,
// 3 ISO-8859-1. Under any other word (0, ASCII) a name padded with NULs is
// read as UTF-8 when it can be; one with NULs inside, or no UTF-8, is
// decoded as its bytes suggest.
QString oftFileName(QByteArray const& a_bytes, unsigned int a_encoding);

} // namespace NZylNetwork::NOscar
