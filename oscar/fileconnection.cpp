/*
 * Runs the data channel of one file transfer as a state machine over a TCP socket. A connection
 * starts direct or at the rendezvous proxy, and a direct attempt that fails goes on to the proxy.
 * Socket signals drive the rest: incoming bytes are proxy replies, OFT frames or file content
 * depending on m_state, so the state has to be right before the next read. The request, which is
 * the QObject parent, supplies and stores the file bytes and decides on prompts. Its handlers may
 * discard the connection while a signal is being emitted, hence the repeated checks of
 * m_discarded.
 */
#include "fileconnection.h"

#include "coders/oftcoder.h"
#include "filetransferrequest.h"
#include "oscarconnection.h"
#include "oscarendpoints.h"
#include "parsers/arsparser.h"
#include <zyl/network/check.h>
#include <zyl/network/timescale.h>

#include <QBuffer>
#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTextCodec>

namespace NZylNetwork::NOscar {

namespace {

constexpr unsigned short kOftPrompt = 0x0101;
constexpr unsigned short kOftAck = 0x0202;
constexpr unsigned short kOftDone = 0x0204;
constexpr unsigned short kOftResume = 0x0205;
constexpr unsigned short kOftResumeAccept = 0x0106;
constexpr unsigned short kOftResumeAck = 0x0207;
// The first two are sent by loginArs(); the other three are answers that processArsReply() tells
// apart.
constexpr unsigned short kArsCreate = 2;
constexpr unsigned short kArsJoinCommand = 4;
constexpr unsigned short kArsRelay = 3;
constexpr unsigned short kArsReady = 5;
constexpr unsigned short kArsAcknowledged = 1;
// The name encoding of a prompt: UTF-16BE, subset 0.
constexpr unsigned int kOftUnicodeEncoding = 0x00020000;
// The sender keeps this much ahead in the socket's buffer.
constexpr qint64 kFileWriteAhead = 256 * 1024;

// Serves the log alone; processFrame() acts on the number.
struct OftTypeWord
{
    unsigned short type;
    char const* word;
};

OftTypeWord const kOftTypeWords[] = {
    { kOftPrompt, "PEER_TYPE_PROMPT" },
    { kOftAck, "PEER_TYPE_ACK" },
    { kOftDone, "PEER_TYPE_DONE" },
    { kOftResume, "PEER_TYPE_RESUME" },
    { kOftResumeAccept, "PEER_TYPE_RESUMEACCEPT" },
    { kOftResumeAck, "PEER_TYPE_ACK" },
};

// The codec the high half of an encoding word names; none for 0 (ASCII)
// and for words not known.
char const* oftNameCodec(unsigned int a_encoding)
{
    // The word sendPrompt() writes, 0x00020000, shifts down to 2 and so reads back as UTF-16BE.
    // The low half is ignored.
    switch (a_encoding >> 16) {
    case 0x0002:
        return "UTF-16BE";
    case 0x0003:
        return "ISO-8859-1";
    default:
        return nullptr;
    }
}

QString oftAddressText(unsigned int a_address, unsigned short a_port)
{
    return QStringLiteral("\"%1\":%2").arg(QHostAddress(a_address).toString()).arg(a_port);
}

} // namespace

QString oftFileName(QByteArray const& a_bytes, unsigned int a_encoding)
{
    QByteArray bytes = a_bytes;
    int const firstNul = bytes.indexOf('\0');
    // True when NULs stand at the end only. Five letters and three NULs give firstNul 5 and 8 - 5
    // = 3, the number counted. The bytes 00 61 give 2 - 0 = 2 against one NUL, so they are not
    // padding.
    bool const padded = firstNul < 0 || bytes.count('\0') == bytes.size() - firstNul;
    char const* const named = oftNameCodec(a_encoding);
    // A name with a known codec is not cut here: in UTF-16BE the letter a is 00 61, and a cut at
    // the first zero byte would leave nothing.
    if (!named && padded)
        bytes.truncate(firstNul < 0 ? bytes.size() : firstNul);
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QString name = named ? QTextCodec::codecForName(named)->toUnicode(bytes)
        : padded         ? CParser::readTextString(&device, bytes.size())
                         : CParser::readString(&device, bytes.size());
    // Decoded text can still hold its padding as NUL characters, so the cut is made on characters
    // here.
    int const end = name.indexOf(QChar(0));
    if (end >= 0)
        name.truncate(end);
    return name;
}

CFileConnection::CFileConnection(
    CFileTransferRequest* a_request, QIODevice::OpenModeFlag a_mode, QNetworkProxy const& a_proxy)
    : QObject(a_request)
    , m_proxy(a_proxy)
    , m_mode(a_mode)
{
    // The socket's state travels through a queued connection, which needs its type registered.
    qRegisterMetaType<QAbstractSocket::SocketState>();
    m_arsTimer.setSingleShot(true);
    connect(&m_arsTimer, &QTimer::timeout, this, &CFileConnection::onArsTimeout);
}

// The socket is connected already, so the state starts at Connected instead of waiting for a
// signal that has passed.
CFileConnection::CFileConnection(CFileTransferRequest* a_request, QTcpSocket* a_socket)
    : QObject(a_request)
    , m_socket(a_socket)
    , m_state(Connected)
    , m_proxy(QNetworkProxy::NoProxy)
    , m_mode(QIODevice::WriteOnly)
{
    qRegisterMetaType<QAbstractSocket::SocketState>();
    m_arsTimer.setSingleShot(true);
    connect(&m_arsTimer, &QTimer::timeout, this, &CFileConnection::onArsTimeout);
    // Takes the socket over, so that it is destroyed with this connection.
    m_socket->setParent(this);
    watchSocket();
}

CFileConnection::~CFileConnection() = default;

CFileTransferRequest* CFileConnection::request() const
{
    // Null when the parent is no longer a CFileTransferRequest, as when its QObject base deletes
    // its children.
    return qobject_cast<CFileTransferRequest*>(parent());
}

void CFileConnection::watchSocket()
{
    // Queued, so that onStateChanged() can reconnect or release the socket outside the socket's
    // own signal. It therefore sees m_state as it is on delivery, not as it was when the socket
    // changed.
    connect(m_socket, &QAbstractSocket::stateChanged, this, &CFileConnection::onStateChanged, Qt::QueuedConnection);
    connect(m_socket, &QIODevice::readyRead, this, &CFileConnection::onDataReady);
    connect(m_socket, &QIODevice::bytesWritten, this, &CFileConnection::onBytesWritten);
}

void CFileConnection::open(unsigned int a_address, unsigned short a_port)
{
    ZYL_NETWORK_CHECK(!m_socket);
    ZYL_NETWORK_CHECK(m_state == CFileConnection::Unconnected);
    if (m_socket)
        return;
    m_socket = new QTcpSocket(this);
    m_socket->setProxy(m_proxy);
    watchSocket();
    // The address is the relay's here, and m_arsJoin decides whether loginArs() joins it or asks
    // for a new one.
    if (m_isArs) {
        qCDebug(networkLog).noquote() << "[OSCAR_TRANSFER]\tStarting ars conection to: "
                                      << oftAddressText(a_address, a_port);
        connectToArs(QHostAddress(a_address).toString(), a_port);
        return;
    }
    qCDebug(networkLog).noquote() << "[OSCAR_TRANSFER]\tStarting not ars conection to: "
                                  << oftAddressText(a_address, a_port);
    // Set before connecting, because onStateChanged() takes a lost connection in this state as the
    // cue to try the proxy.
    setState(DirectConnecting);
    QTimer::singleShot(scaledInterval(kDirectConnectMs), this, &CFileConnection::checkConnectionState);
    m_socket->connectToHost(QHostAddress(a_address), a_port);
}

void CFileConnection::openRelay()
{
    ZYL_NETWORK_CHECK(!m_socket);
    if (m_socket)
        return;
    m_socket = new QTcpSocket(this);
    m_socket->setProxy(m_proxy);
    watchSocket();
    m_isArs = true;
    m_arsJoin = false;
    qCDebug(networkLog) << "[OSCAR_TRANSFER]\tAsking the rendezvous proxy for a relay";
    connectToArs(arsHost(), kFileProxyPort);
}

void CFileConnection::connectToArs(QString const& a_host, unsigned short a_port)
{
    setState(ArsConnecting);
    // Kept for loginArs(), which names this port when it joins a relay.
    m_arsPort = a_port;
    // Covers both the connect and the wait for the peer, since setState() lets the timer run on
    // through ArsReady and ArsConnecting.
    m_arsTimer.start(scaledInterval(kArsConnectMs));
    m_socket->connectToHost(a_host, a_port);
}

QString CFileConnection::arsHost() const
{
    CFileTransferRequest const* const owner = request();
    COscarConnection const* const account = owner ? owner->session() : nullptr;
    // The built-in host serves when there is no request or no session to ask.
    return account ? account->fileProxyHost() : QString::fromLatin1(kFileProxyHost);
}

void CFileConnection::discard()
{
    // Calls already queued still arrive after the disconnects below, and this flag makes them
    // return at once.
    m_discarded = true;
    m_arsTimer.stop();
    disconnect(this, nullptr, nullptr, nullptr);
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->disconnectFromHost();
    }
    // Deferred, so that discard() may be called from a slot that one of this object's signals is
    // running.
    deleteLater();
}

void CFileConnection::setState(State a_state)
{
    m_state = a_state;
    if (a_state != ArsConnecting && a_state != ArsReady)
        m_arsTimer.stop();
    // Receivers may call discard() in here; a caller that goes on afterwards has to check
    // m_discarded.
    emit stateChanged();
}

// The direct attempt's own time-out: a proxy attempt that follows has its own.
void CFileConnection::checkConnectionState()
{
    // The single shot is not cancelled when the attempt ends early, so the state is tested again.
    // The abort leads to UnconnectedState, from which onStateChanged() turns to the proxy.
    if (m_socket && m_state == DirectConnecting && m_socket->state() != QAbstractSocket::ConnectedState)
        m_socket->abort();
}

void CFileConnection::onArsTimeout()
{
    if (m_socket && m_state == ArsConnecting) {
        qCDebug(networkLog) << "[OSCAR_TRANSFER]\tThe rendezvous proxy did not answer in time";
        m_socket->abort();
    }
}

void CFileConnection::onStateChanged(QAbstractSocket::SocketState a_state)
{
    if (m_discarded || m_failed || !m_socket)
        return;
    qCDebug(networkLog) << "[OSCAR_TRANSFER]\t Connection state changed: " << int(a_state);
    if (a_state == QAbstractSocket::UnconnectedState) {
        switch (m_state) {
        case DirectConnecting:
            qCDebug(networkLog) << "[OSCAR_TRANSFER]\tFailed to open direct connection. Try to using ars server";
            // The same socket is used again. No relay of the peer is known on this path, so a new
            // one is created.
            m_isArs = true;
            m_arsJoin = false;
            connectToArs(arsHost(), kFileProxyPort);
            return;
        // After the last done frame the closing of the socket is the regular end, not a failure.
        case Done:
            emit complete();
            return;
        case ArsConnecting:
            setState(Unconnected);
            // Released before fail(), whose abort then finds no socket to act on.
            m_socket->deleteLater();
            m_socket = nullptr;
            fail();
            return;
        // A refusal was reported by processArsReply() already.
        case ArsRefused:
        case Unconnected:
            return;
        default:
            // The peer went before the transfer was over.
            fail();
            return;
        }
    }
    // If data was read before this queued signal arrived, the parser may be inside a frame and
    // must not be reset.
    if (a_state == QAbstractSocket::ConnectedState && !m_dataReceived) {
        // The attempt under way decides, not the flag's earlier value.
        m_isArs = m_state == ArsConnecting;
        if (m_isArs) {
            loginArs();
        } else {
            m_packet.reset();
            m_parser.reset();
            setState(Connected);
        }
    }
}

void CFileConnection::loginArs()
{
    CFileTransferRequest const* const owner = request();
    OftPacket command;
    command.appendValue(owner ? owner->parentUin() : QString(), NValues::Uin);
    command.appendValue(m_cookie, NValues::Cookie);
    if (!m_arsJoin) {
        command.appendValue(kArsCreate, NValues::Type);
    } else {
        // Joining names the relay by the port that open() was given; creating sends no port.
        command.appendValue(kArsJoinCommand, NValues::Type);
        command.appendValue(m_arsPort, NValues::Port);
    }
    command.write<CArsCoder>(m_socket);
}

void CFileConnection::onDataReady()
{
    if (m_discarded || !m_socket)
        return;
    m_dataReceived = true;
    readAvailable();
}

void CFileConnection::readAvailable()
{
    // A handler called from this loop may delete the connection, so alive is tested before any
    // member is touched.
    QPointer<CFileConnection> const alive(this);
    while (alive && !m_discarded && !m_failed && m_socket && m_socket->bytesAvailable() > 0) {
        if (m_state == Transferring && m_mode == QIODevice::ReadOnly) {
            // Bytes past the file's end belong to the next frame: with 1000 available and 600
            // outstanding, 600 go to the file and 400 wait for the parser.
            qint64 const count = qMin(m_socket->bytesAvailable(), m_currentSize);
            qCDebug(networkLog) << "[OSCAR_TRANSFER]\t" << count;
            request()->readFileData(m_socket, count);
            // Falls by count whatever readFileData() did, so that call has to take exactly count
            // bytes from the socket.
            m_currentSize -= count;
            ZYL_NETWORK_CHECK(m_currentSize >= 0);
            if (m_currentSize <= 0)
                finishFile();
            continue;
        }
        // Packet and parser outlive this call when a frame is incomplete, and the next readyRead
        // continues them. The state at the frame's first byte picks the parser.
        if (!m_packet) {
            m_packet = std::make_unique<OftPacket>();
            if (m_state == ArsConnecting)
                m_parser = std::make_unique<CArsParser>(m_packet.get());
            else
                m_parser = std::make_unique<COftParser>(m_packet.get());
        }
        qint64 taken = 0;
        try {
            taken = m_parser->parse(m_socket);
        } catch (CProtocolException const&) {
            qCDebug(networkLog) << "[OSCAR_TRANSFER]\tA frame that cannot be read ends the connection";
            fail();
            return;
        }
        if (m_packet->isCompleted()) {
            // The parser points at the packet, so it goes before the packet is handed away. The
            // move leaves m_packet null, and the next round starts a new frame.
            m_parser.reset();
            processPacket(std::move(m_packet));
        } else if (taken == 0) {
            // No progress means that more bytes are needed; looping on would spin.
            return;
        }
    }
}

void CFileConnection::processPacket(std::unique_ptr<OftPacket> a_frame)
{
    if (m_state == ArsConnecting)
        processArsReply(*a_frame);
    else
        processFrame(std::move(a_frame));
}

void CFileConnection::processArsReply(OftPacket const& a_reply)
{
    unsigned short const command = a_reply.value<unsigned short>(NValues::Params);
    if (command == kArsRelay) {
        m_arsIp = a_reply.value<unsigned int>(NValues::IpAddress);
        m_arsPort = a_reply.value<unsigned short>(NValues::Port);
        // ArsReady lasts only for this signal, in which receivers can read arsIp() and arsPort().
        // The state then returns to ArsConnecting, so that the proxy's next message is still
        // parsed as a reply and the time-out still applies.
        setState(ArsReady);
        if (!m_discarded)
            setState(ArsConnecting);
    } else if (command == kArsReady || command == kArsAcknowledged) {
        // Ends the time-out and makes the following bytes OFT frames.
        setState(Connected);
    } else {
        qCDebug(networkLog) << "[OSCAR_TRANSFER]\tThe rendezvous proxy answered" << command;
        m_socket->close();
        setState(ArsRefused);
        if (!m_discarded) {
            // Set by hand, as the socket is closed already; it keeps the queued UnconnectedState
            // from reporting a second failure.
            m_failed = true;
            emit failed();
        }
    }
}

void CFileConnection::processFrame(std::unique_ptr<OftPacket> a_frame)
{
    // Kept because acceptFile(), acceptResume() and finishFile() answer by sending this same frame
    // back.
    m_lastFrame = std::move(a_frame);
    unsigned int const encoding
        = m_lastFrame->contains(NValues::Charset) ? m_lastFrame->value<unsigned int>(NValues::Charset) : 0;
    QString const name = oftFileName(m_lastFrame->value<QByteArray>(NValues::MessageText), encoding);
    qCDebug(networkLog).noquote() << QStringLiteral("[OSCAR_TRANSFER]\t\"%1\"").arg(name) << name.size();
    unsigned short const type = m_lastFrame->value<unsigned short>(NValues::Type);
    for (OftTypeWord const& row : kOftTypeWords) {
        if (row.type == type)
            qCDebug(networkLog).noquote() << "[OSCAR_TRANSFER]\t\t: " << row.word;
    }
    if (!isFromRecipient(*m_lastFrame))
        return;
    CFileTransferRequest* const owner = request();
    switch (type) {
    case kOftPrompt:
        emit fileRequested(
            name, m_lastFrame->value<quint64>(NValues::FileSize), m_lastFrame->value<unsigned int>(NValues::Params));
        break;
    case kOftAck:
    case kOftResumeAck:
        setState(Transferring);
        // The first write starts the flow, and onBytesWritten() carries it on. A result of 0 means
        // there is nothing to send, as with an empty file.
        if (owner && m_mode == QIODevice::WriteOnly && owner->writeFileData(m_socket) == 0)
            setState(FileSent);
        break;
    case kOftResume:
        if (owner)
            owner->resumeFile(m_lastFrame->value<unsigned int>(NValues::Params));
        break;
    // The receiver has the whole file, and the request decides what follows.
    case kOftDone:
        if (owner)
            owner->startSendFile();
        break;
    default:
        break;
    }
}

void CFileConnection::onBytesWritten()
{
    if (m_discarded || !m_socket || m_state != Transferring || m_mode != QIODevice::WriteOnly)
        return;
    CFileTransferRequest* const owner = request();
    // Fills the buffer up to 262144 bytes and then waits for the next bytesWritten. The state is
    // tested on each round because writeFileData() may change it.
    while (m_state == Transferring && m_socket->bytesToWrite() < kFileWriteAhead) {
        if (!owner || owner->writeFileData(m_socket) == 0) {
            setState(FileSent);
            return;
        }
    }
}

void CFileConnection::sendPrompt(OFT_FRAME const& a_frame)
{
    // Answers are compared with m_cookie while the frame carries a_frame.cookie, so the two must
    // be equal for an echoed cookie to pass.
    ZYL_NETWORK_CHECK(m_cookie != 0);
    if (!m_socket)
        return;
    OftPacket prompt;
    prompt.appendValue(kOftPrompt, NValues::Type);
    prompt.appendValue(a_frame.cookie, NValues::Cookie);
    prompt.appendValue(a_frame.totalFiles, NValues::Count);
    prompt.appendValue(a_frame.filesLeft, NValues::FilesLeft);
    prompt.appendValue(static_cast<unsigned short>(1), NValues::PartsTotal);
    prompt.appendValue(static_cast<unsigned short>(1), NValues::PartsLeft);
    prompt.appendValue(static_cast<unsigned char>(3), NValues::OftVersion);
    prompt.appendValue(a_frame.totalSize, NValues::TransferSize);
    prompt.appendValue(a_frame.size, NValues::FileSize);
    prompt.appendValue(a_frame.time, NValues::Timestamp);
    prompt.appendValue(a_frame.received, NValues::Params);
    // No byte-order mark: the encoding word names the byte order.
    QTextCodec::ConverterState noMark(QTextCodec::IgnoreHeader);
    prompt.appendValue(
        QTextCodec::codecForName("UTF-16BE")->fromUnicode(a_frame.name.constData(), a_frame.name.size(), &noMark),
        NValues::MessageText);
    prompt.appendValue(kOftUnicodeEncoding, NValues::Charset);
    writeFrame(prompt);
}

void CFileConnection::acceptFile()
{
    ZYL_NETWORK_CHECK(m_lastFrame);
    if (!m_lastFrame || !m_socket)
        return;
    // Must be set before Transferring, as readAvailable() counts it down to find the file's end.
    m_currentSize = qint64(m_lastFrame->value<quint64>(NValues::FileSize));
    m_lastFrame->appendValue(kOftAck, NValues::Type);
    m_lastFrame->appendValue(m_cookie, NValues::Cookie);
    writeFrame(*m_lastFrame);
    setState(Transferring);
    // No byte will arrive for an empty file, and readAvailable() finishes one only after reading.
    if (m_currentSize == 0)
        finishFile();
}

void CFileConnection::finishFile()
{
    // Comes before the done frame, so the request handles its end of the file first and can still
    // discard the connection.
    emit fileComplete();
    if (m_discarded || !m_lastFrame)
        return;
    m_lastFrame->appendValue(kOftDone, NValues::Type);
    writeFrame(*m_lastFrame);
    // Without a new prompt, a further acceptFile() has nothing to answer.
    m_lastFrame.reset();
    // A further prompt is still parsed in this state, so another file can follow on the same
    // socket.
    setState(Done);
}

// Answers the resume request that processFrame() kept. The file bytes do not start here but when
// the peer's resume acknowledgement arrives.
void CFileConnection::acceptResume()
{
    ZYL_NETWORK_CHECK(m_lastFrame);
    if (!m_lastFrame || !m_socket)
        return;
    m_lastFrame->appendValue(kOftResumeAccept, NValues::Type);
    m_lastFrame->appendValue(m_cookie, NValues::Cookie);
    writeFrame(*m_lastFrame);
    m_lastFrame.reset();
}

void CFileConnection::writeFrame(OftPacket& a_frame)
{
    try {
        a_frame.write<COftCoder>(m_socket);
    } catch (CProtocolException const&) {
        qCDebug(networkLog) << "[OSCAR_TRANSFER]\tA frame that cannot be written ends the connection";
        fail();
    }
}

// The cookie is in the offer alone: a peer that answers with it is the one
// the recipient's acceptance sent.
bool CFileConnection::isFromRecipient(OftPacket const& a_frame)
{
    // The receiving side acts on frames whatever their cookie.
    if (m_mode != QIODevice::WriteOnly)
        return true;
    if (a_frame.value<quint64>(NValues::Cookie) != m_cookie) {
        qCDebug(networkLog) << "[OSCAR_TRANSFER]\tAn answer with another cookie ends the connection";
        // Just an unconfirmed peer is refused; a wrong cookie later on is a failure. When
        // abortOnce() returns false, fail() stays silent too, because it passes the same guard.
        if (!m_confirmed && abortOnce())
            emit refused();
        else
            fail();
        return false;
    }
    if (!m_confirmed) {
        // Set before the signal, so that confirmed() is emitted once per connection.
        m_confirmed = true;
        emit confirmed();
    }
    return true;
}

void CFileConnection::fail()
{
    if (abortOnce())
        emit failed();
}

bool CFileConnection::abortOnce()
{
    if (m_discarded || m_failed)
        return false;
    // Set before the abort, so that the state change it causes is ignored by onStateChanged() and
    // the end is reported once.
    m_failed = true;
    m_arsTimer.stop();
    if (m_socket)
        m_socket->abort();
    return true;
}

} // namespace NZylNetwork::NOscar
