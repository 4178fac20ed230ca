#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// A scripted peer of an OSCAR file transfer, with its own reading and
// writing of OFT frames.
namespace sandbox::oftpeer {

// One OFT frame, version 2 or 3.
struct OftFrame
{
    quint8 version = 2;
    quint16 type = 0;
    quint64 cookie = 0;
    quint16 totalFiles = 1;
    quint16 filesLeft = 1;
    quint16 totalParts = 1;
    quint16 partsLeft = 1;
    quint64 totalSize = 0;
    quint64 size = 0;
    quint32 time = 0;
    quint32 received = 0;
    quint32 encoding = 0;
    QByteArray name;
};

// The bytes of a frame, padded to 256; a_length, when given, is written in
// place of the true length.
QByteArray oftFrameBytes(OftFrame const& a_frame, int a_length = -1);
// Cuts one frame off the front of a_pending, its bytes into a_raw when
// given; false while it is incomplete.
bool takeOftFrame(QByteArray* a_pending, OftFrame* a_frame, QByteArray* a_raw = nullptr);

// What the peer does at its turn.
enum class Answer
{
    // A receiver acknowledges each prompt, takes the bytes and says done.
    Acknowledge,
    // A receiver asks to resume after resumeCount bytes.
    Resume,
    // It closes the connection at once.
    Cancel,
    // It sends a frame whose length is shorter than the fixed fields.
    ShortLength,
    // A receiver acknowledges and closes after closeAfter bytes; a sender
    // closes after sending closeAfter bytes.
    CloseInData,
    // A sender sends closeAfter bytes and then nothing, keeping the
    // connection open.
    StallInData,
    // A receiver acknowledges each prompt with another cookie than the
    // prompt's, as one that guessed the port would.
    WrongCookie,
    // A receiver takes each prompt and never answers.
    Silence,
};

// How a hostile sender departs from the one file it offered, or its offer
// from the file it sends.
enum class Lie
{
    None,
    // Its prompt announces, and it sends, kLieSize bytes.
    Size,
    // Its prompt names another file.
    Name,
    // After the offered file it prompts a second one of kLieSize bytes.
    ExtraFile,
    // Its offer gives 2^63 bytes in all.
    Total,
    // Its offer is one of kLieCount files.
    Count,
};

constexpr int kLieSize = 100000;
constexpr quint16 kLieCount = 60000;

struct Script
{
    Answer answer = Answer::Acknowledge;
    quint32 resumeCount = 0;
    int closeAfter = 0;
    Lie lie = Lie::None;
};

// A receiver that connects to where a proposal points, or a sender that
// listens and offers one file to whoever connects.
class OftPeer : public QObject
{
    Q_OBJECT
public:
    explicit OftPeer(Script a_script, QObject* a_parent = nullptr);
    ~OftPeer() override;

    // From a_from when it is given, as a peer elsewhere on the network.
    void connectTo(QHostAddress const& a_address, quint16 a_port, QHostAddress const& a_from = {});
    // As a sender of a_content named a_name under a_cookie, on a_address.
    bool listen(QHostAddress const& a_address, quint64 a_cookie, QString const& a_name, QByteArray const& a_content);
    quint16 port() const { return m_server.serverPort(); }
    // A listening sender's first proposal, as a rendezvous block: its file
    // (the name in UTF-8) at a_address and its port, as the script's lie
    // has it.
    QByteArray proposal(quint32 a_address) const;

    QList<OftFrame> const& frames() const { return m_frames; }
    // The bytes of each frame received.
    QList<QByteArray> const& rawFrames() const { return m_rawFrames; }
    // The file bytes received, all files in a row.
    QByteArray const& data() const { return m_data; }
    bool isConnected() const;
    bool wasClosed() const { return m_closed; }
    // Closes the connection, as a peer that leaves.
    void leave() { closeNow(); }

private:
    void watch(QTcpSocket* a_socket);
    void onReadyRead();
    void onFrame(OftFrame const& a_frame);
    void sendAsSender();
    void sendPrompt(QString const& a_name, QByteArray const& a_content);
    void closeNow();

    Script m_script;
    QTcpServer m_server;
    QTcpSocket* m_socket = nullptr;
    QByteArray m_pending;
    QList<OftFrame> m_frames;
    QList<QByteArray> m_rawFrames;
    QByteArray m_data;
    qint64 m_dataLeft = 0;
    OftFrame m_current;
    bool m_closed = false;
    // The sender's file.
    quint64 m_cookie = 0;
    QString m_name;
    QByteArray m_content;
    // What the sender's last prompt announced and the bytes it sends.
    QByteArray m_sending;
    bool m_extraSent = false;
};

} // namespace sandbox::oftpeer
