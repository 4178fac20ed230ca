/*
 * Plays one end of an OFT file transfer over a single TCP connection, following a script that may
 * make it misbehave. As a sender it listens, prompts as soon as somebody connects, sends the file
 * on the acknowledgement and closes on the done frame. As a receiver it connects out, answers the
 * prompt, collects the announced bytes and reports done. Both roles share one read loop, in which
 * the count of file bytes still due decides whether incoming bytes are data or a frame. A sender
 * must listen before its proposal is built, as the proposal carries the listening port.
 */
#include "oftpeer.h"

#include <QTcpSocket>
#include <QTextCodec>
#include <QtEndian>

namespace sandbox::oftpeer {

namespace {

constexpr int kPeerFrameMinimum = 256;
constexpr int kPeerNameOffset = 192;
constexpr quint16 kPeerPrompt = 0x0101;
constexpr quint16 kPeerAck = 0x0202;
constexpr quint16 kPeerDone = 0x0204;
constexpr quint16 kPeerResume = 0x0205;
constexpr quint16 kPeerResumeAccept = 0x0106;
constexpr quint16 kPeerResumeAck = 0x0207;
constexpr char kFileSendCapability[] = "094613434C7F11D18222444553540000";
constexpr quint16 kSingleFile = 1;
constexpr quint16 kSeveralFiles = 2;
constexpr quint64 kLieTotal = quint64(1) << 63;
constexpr quint16 kRequestNumberTlv = 0x000A;
constexpr quint16 kAddressTlv = 0x0002;
constexpr quint16 kInternalAddressTlv = 0x0003;
constexpr quint16 kPortTlv = 0x0005;
constexpr quint16 kServiceDataTlv = 0x2711;
constexpr quint16 kCharsetTlv = 0x2712;
constexpr quint16 kWideSizeTlv = 0x2713;

template <class T> void appendPeerInteger(QByteArray* a_bytes, T a_value)
{
    char bytes[sizeof(T)];
    qToBigEndian(a_value, bytes);
    a_bytes->append(bytes, sizeof(T));
}

template <class T> T peerInteger(QByteArray const& a_bytes, int a_at)
{
    return qFromBigEndian<T>(a_bytes.constData() + a_at);
}

QByteArray peerTlv(quint16 a_type, QByteArray const& a_value)
{
    QByteArray bytes;
    appendPeerInteger(&bytes, a_type);
    appendPeerInteger(&bytes, quint16(a_value.size()));
    return bytes + a_value;
}

} // namespace

// Lays the fields out in the order takeOftFrame reads them by offset: four bytes of magic and
// version, two of length, then the body, so a body position plus 6 is a frame position. In version
// 2 the name starts at 192; version 3 widens both sizes to 8 bytes and moves all that follows them
// by 8.
QByteArray oftFrameBytes(OftFrame const& a_frame, int a_length)
{
    QByteArray body;
    appendPeerInteger(&body, a_frame.type);
    appendPeerInteger(&body, a_frame.cookie);
    appendPeerInteger(&body, quint32(0));
    appendPeerInteger(&body, a_frame.totalFiles);
    appendPeerInteger(&body, a_frame.filesLeft);
    appendPeerInteger(&body, a_frame.totalParts);
    appendPeerInteger(&body, a_frame.partsLeft);
    if (a_frame.version == 3) {
        appendPeerInteger(&body, a_frame.totalSize);
        appendPeerInteger(&body, a_frame.size);
    } else {
        appendPeerInteger(&body, quint32(a_frame.totalSize));
        appendPeerInteger(&body, quint32(a_frame.size));
    }
    appendPeerInteger(&body, a_frame.time);
    body.append(QByteArray(24, '\0'));
    appendPeerInteger(&body, a_frame.received);
    body.append(QByteArray("Cool FileXfer").leftJustified(32, '\0'));
    body.append(QByteArray(88, '\0'));
    appendPeerInteger(&body, a_frame.encoding);
    body.append(a_frame.name);
    QByteArray frame = "OFT" + QByteArray(1, char('0' + a_frame.version));
    // Six bytes precede the body. In version 2 a 20-byte name gives a body of 206, so 212 in all,
    // raised to 256 by padding the body to 250; a name over 64 bytes makes the frame longer
    // instead.
    int const length = qMax(kPeerFrameMinimum, body.size() + 6);
    body = body.leftJustified(length - 6, '\0');
    // A given a_length changes only this field; the full padded body still follows.
    appendPeerInteger(&frame, quint16(a_length >= 0 ? a_length : length));
    return frame + body;
}

// Works on a plain byte queue, so a frame may arrive in pieces or together with what follows it. A
// stated length below 192 also gives false and leaves the bytes queued.
bool takeOftFrame(QByteArray* a_pending, OftFrame* a_frame, QByteArray* a_raw)
{
    if (a_pending->size() < 6)
        return false;
    int const length = peerInteger<quint16>(*a_pending, 4);
    if (a_pending->size() < length || length < kPeerNameOffset)
        return false;
    QByteArray const frame = a_pending->left(length);
    a_pending->remove(0, length);
    if (a_raw)
        *a_raw = frame;
    a_frame->version = quint8(frame.at(3) - '0');
    // Two sizes of 8 bytes instead of 4 shift each field after them by 8 in version 3.
    int const wide = a_frame->version == 3 ? 8 : 0;
    a_frame->type = peerInteger<quint16>(frame, 6);
    a_frame->cookie = peerInteger<quint64>(frame, 8);
    a_frame->totalFiles = peerInteger<quint16>(frame, 20);
    a_frame->filesLeft = peerInteger<quint16>(frame, 22);
    a_frame->totalParts = peerInteger<quint16>(frame, 24);
    a_frame->partsLeft = peerInteger<quint16>(frame, 26);
    a_frame->totalSize = wide ? peerInteger<quint64>(frame, 28) : peerInteger<quint32>(frame, 28);
    a_frame->size = wide ? peerInteger<quint64>(frame, 36) : peerInteger<quint32>(frame, 32);
    a_frame->time = peerInteger<quint32>(frame, 36 + wide);
    a_frame->received = peerInteger<quint32>(frame, 64 + wide);
    a_frame->encoding = peerInteger<quint32>(frame, 188 + wide);
    // The zero padding stays part of the name, so a reply copied from this frame comes out at the
    // same length.
    a_frame->name = frame.mid(kPeerNameOffset + wide);
    return true;
}

OftPeer::OftPeer(Script a_script, QObject* a_parent)
    : QObject(a_parent)
    , m_script(a_script)
{
    // Only the first connection is served; later ones are deleted at once. The sender speaks
    // first, so its prompt goes out right here.
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        QTcpSocket* const socket = m_server.nextPendingConnection();
        if (m_socket || !socket) {
            delete socket;
            return;
        }
        watch(socket);
        sendAsSender();
    });
}

OftPeer::~OftPeer() = default;

// Shared by the accepted and the outgoing socket. The peer becomes the parent and so the owner;
// m_closed is set on disconnection and not reset.
void OftPeer::watch(QTcpSocket* a_socket)
{
    m_socket = a_socket;
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &OftPeer::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] { m_closed = true; });
}

void OftPeer::connectTo(QHostAddress const& a_address, quint16 a_port, QHostAddress const& a_from)
{
    watch(new QTcpSocket(this));
    // The source address has to be bound before connecting, or the system picks one.
    if (!a_from.isNull())
        m_socket->bind(a_from);
    m_socket->connectToHost(a_address, a_port);
}

// No port is passed, so the system picks a free one, which port() and proposal() then report.
// False means that listening failed.
bool OftPeer::listen(
    QHostAddress const& a_address, quint64 a_cookie, QString const& a_name, QByteArray const& a_content)
{
    m_cookie = a_cookie;
    m_name = a_name;
    m_content = a_content;
    return m_server.listen(a_address);
}

QByteArray OftPeer::proposal(quint32 a_address) const
{
    bool const several = m_script.lie == Lie::Count;
    quint64 const total = m_script.lie == Lie::Total ? kLieTotal : quint64(m_content.size());
    QByteArray offer;
    appendPeerInteger(&offer, several ? kSeveralFiles : kSingleFile);
    appendPeerInteger(&offer, several ? kLieCount : quint16(1));
    // This field keeps just the low 32 bits; the wide size TLV below carries all 64. With
    // Lie::Total, 2^63 therefore shows as 0 here and in full there.
    appendPeerInteger(&offer, quint32(total));
    offer += m_name.toUtf8() + '\0';
    QByteArray wideTotal;
    appendPeerInteger(&wideTotal, total);
    QByteArray where;
    appendPeerInteger(&where, a_address);
    QByteArray port;
    appendPeerInteger(&port, m_server.serverPort());
    QByteArray number;
    appendPeerInteger(&number, quint16(1));
    QByteArray block;
    // The block opens with 2 bytes of type, 8 of cookie and 16 of capability, so its TLVs start at
    // offset 26.
    appendPeerInteger(&block, quint16(0));
    appendPeerInteger(&block, m_cookie);
    return block + QByteArray::fromHex(kFileSendCapability) + peerTlv(kRequestNumberTlv, number)
        + peerTlv(kAddressTlv, where) + peerTlv(kInternalAddressTlv, where) + peerTlv(kPortTlv, port)
        + peerTlv(kServiceDataTlv, offer) + peerTlv(kCharsetTlv, "utf-8") + peerTlv(kWideSizeTlv, wideTotal);
}

bool OftPeer::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

// Needs a socket, from connectTo or an accepted connection. Bytes already written still go out
// before the connection ends.
void OftPeer::closeNow()
{
    m_socket->flush();
    m_socket->disconnectFromHost();
}

void OftPeer::sendAsSender()
{
    if (m_script.answer == Answer::Cancel) {
        closeNow();
        return;
    }
    // Only Size and Name alter the first prompt. ExtraFile takes effect when the done frame
    // arrives, Total and Count in proposal().
    switch (m_script.lie) {
    case Lie::Size:
        // Pads with 'x' up to kLieSize; content already longer than that is not cut.
        sendPrompt(m_name, m_content.leftJustified(kLieSize, 'x'));
        return;
    case Lie::Name:
        sendPrompt(QStringLiteral("other-") + m_name, m_content);
        return;
    case Lie::None:
    case Lie::ExtraFile:
    case Lie::Total:
    case Lie::Count:
        sendPrompt(m_name, m_content);
        return;
    }
}

void OftPeer::sendPrompt(QString const& a_name, QByteArray const& a_content)
{
    // Kept for the acknowledgement, which sends exactly what this prompt announced, be it the
    // offered file or the extra one.
    m_sending = a_content;
    OftFrame prompt;
    prompt.type = kPeerPrompt;
    prompt.cookie = m_cookie;
    prompt.totalSize = quint64(a_content.size());
    prompt.size = quint64(a_content.size());
    prompt.encoding = 0x00020000;
    // Keeps the codec from putting a byte-order mark in front of the name.
    QTextCodec::ConverterState noMark(QTextCodec::IgnoreHeader);
    prompt.name = QTextCodec::codecForName("UTF-16BE")->fromUnicode(a_name.constData(), a_name.size(), &noMark);
    // A stated length of 100 ends before the name offset of 192, though the whole frame is
    // written.
    m_socket->write(oftFrameBytes(prompt, m_script.answer == Answer::ShortLength ? 100 : -1));
}

void OftPeer::onReadyRead()
{
    m_pending += m_socket->readAll();
    // One read may hold the end of a file and the start of a frame, or several frames, so the loop
    // runs until the queue is empty or a frame is incomplete.
    while (!m_pending.isEmpty()) {
        if (m_dataLeft > 0) {
            // Takes no more than the file still needs: with 10 bytes due and 266 queued, 10 are
            // data and the other 256 are left to be read as a frame.
            QByteArray const piece = m_pending.left(int(qMin<qint64>(m_dataLeft, m_pending.size())));
            m_pending.remove(0, piece.size());
            m_data += piece;
            m_dataLeft -= piece.size();
            // m_data spans all files received, so closeAfter counts from the first byte of the
            // first one; a large piece may overshoot it.
            if (m_script.answer == Answer::CloseInData && m_data.size() >= m_script.closeAfter) {
                closeNow();
                return;
            }
            if (m_dataLeft == 0) {
                // The done frame repeats the stored prompt, cookie and sizes included, with only
                // the type changed.
                OftFrame done = m_current;
                done.type = kPeerDone;
                m_socket->write(oftFrameBytes(done));
            }
            continue;
        }
        OftFrame frame;
        QByteArray raw;
        if (!takeOftFrame(&m_pending, &frame, &raw))
            return;
        m_frames << frame;
        m_rawFrames << raw;
        onFrame(frame);
    }
}

void OftPeer::onFrame(OftFrame const& a_frame)
{
    // Replies start as a copy of the received frame, which echoes its cookie, sizes and name.
    OftFrame answer = a_frame;
    switch (a_frame.type) {
    case kPeerPrompt:
        // Remembered for the done frame and for the remaining size after a resume.
        m_current = a_frame;
        if (m_script.answer == Answer::Cancel) {
            closeNow();
        } else if (m_script.answer == Answer::ShortLength) {
            answer.type = kPeerAck;
            m_socket->write(oftFrameBytes(answer, 100));
        } else if (m_script.answer == Answer::Silence) {
            break;
        } else if (m_script.answer == Answer::Resume) {
            answer.type = kPeerResume;
            // The bytes due are not set yet: the sender's resume accept has to come first, and
            // until then input is read as frames.
            answer.received = m_script.resumeCount;
            m_socket->write(oftFrameBytes(answer));
        } else {
            answer.type = kPeerAck;
            if (m_script.answer == Answer::WrongCookie)
                ++answer.cookie;
            m_socket->write(oftFrameBytes(answer));
            // From here on the read loop takes input as file bytes until this many have come.
            m_dataLeft = qint64(a_frame.size);
        }
        break;
    case kPeerResumeAccept:
        answer.type = kPeerResumeAck;
        m_socket->write(oftFrameBytes(answer));
        // Only the rest is expected: a size of 1000 resumed after 400 leaves 600 bytes due.
        m_dataLeft = qint64(m_current.size) - qint64(m_script.resumeCount);
        break;
    case kPeerAck:
        // A receiver took our prompt: the file follows.
        if (m_script.answer == Answer::CloseInData) {
            m_socket->write(m_sending.left(m_script.closeAfter));
            closeNow();
        } else if (m_script.answer == Answer::StallInData) {
            m_socket->write(m_content.left(m_script.closeAfter));
        } else {
            m_socket->write(m_sending);
        }
        break;
    case kPeerDone:
        // The flag limits this to one extra prompt; the done frame for the extra file then closes
        // the connection.
        if (m_script.lie == Lie::ExtraFile && !m_extraSent) {
            m_extraSent = true;
            sendPrompt(QStringLiteral("extra-") + m_name, QByteArray(kLieSize, 'x'));
        } else {
            closeNow();
        }
        break;
    default:
        break;
    }
}

} // namespace sandbox::oftpeer
