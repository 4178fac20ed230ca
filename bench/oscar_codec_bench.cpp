// The OSCAR message codec: a 04/06 of a 200-character UTF-16BE text to a
// 9-digit uin written by CIcqSendMessageCoder, and the matching 04/07 read
// through the whole reading chain, each against a hand-rolled big-endian
// writer or reader of the same bytes in the same program (the baseline).
// The ratios of the two are printed at the end.

#include "coders/icqsendmessagecoder.h"
#include "parsers/flapparser.h"
#include <zyl/network/xpacketstream.h>

#include <QBuffer>
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QTextCodec>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <stdexcept>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;

QString const kCodecUin = QStringLiteral("123456789");
// Its eight bytes all differ, so a swapped byte order changes the frame and main's comparison
// fails.
constexpr quint64 kCodecCookie = 0x0102030405060708;

// Eight characters repeated 25 times make the 200 of the text.
QByteArray codecText()
{
    return QTextCodec::codecForName("UTF-16BE")->fromUnicode(QString(QStringLiteral("Привет! ")).repeated(25));
}

// qToBigEndian puts the high byte first on any host, so 0x0102 becomes 01 02. The parameter's type
// fixes the width: a plain 0 passed here still takes two bytes.
void appendU16(QByteArray& a_bytes, quint16 a_value)
{
    char bytes[2];
    qToBigEndian(a_value, bytes);
    a_bytes.append(bytes, 2);
}

void appendU32(QByteArray& a_bytes, quint32 a_value)
{
    char bytes[4];
    qToBigEndian(a_value, bytes);
    a_bytes.append(bytes, 4);
}

void appendU64(QByteArray& a_bytes, quint64 a_value)
{
    char bytes[8];
    qToBigEndian(a_value, bytes);
    a_bytes.append(bytes, 8);
}

// The 04/06 frame as a hand-rolled writer makes it.
// TLV 0x0002 of a channel-1 message: its features and one text part.
void appendMessageTlv(QByteArray& a_body, QByteArray const& a_text)
{
    appendU16(a_body, 0x0002);
    // Besides the text, the value holds the 8 bytes appended next, the 2 of the inner length and
    // the 4 right before the text. For 10 bytes of text this length is 24 and the inner one 14. A
    // change to either literal must change these sums, since handRead steps by them.
    appendU16(a_body, quint16(14 + a_text.size()));
    // The size is given because the literal holds a zero byte, at which append would otherwise
    // stop.
    a_body.append("\x05\x01\x00\x02\x01\x06\x01\x01", 8);
    appendU16(a_body, quint16(a_text.size() + 4));
    a_body.append("\x00\x02\x00\x00", 4);
    a_body.append(a_text);
}

// Builds the body first, because the frame's header carries its size. With the 9-digit uin the
// body is 56 bytes plus the text, within the 64 reserved. The sequence, request id and cookie must
// match those in coderWrittenSend.
QByteArray handWrittenSend(QByteArray const& a_text)
{
    QByteArray const uin = kCodecUin.toUtf8();
    QByteArray body;
    body.reserve(64 + a_text.size());
    appendU16(body, 0x0004);
    appendU16(body, 0x0006);
    appendU16(body, 0);
    appendU32(body, 5);
    appendU64(body, kCodecCookie);
    appendU16(body, 1);
    body.append(char(uin.size())).append(uin);
    appendMessageTlv(body, a_text);
    body.append("\x00\x03\x00\x00\x00\x06\x00\x00", 8);
    QByteArray frame;
    frame.reserve(6 + body.size());
    frame.append(char(0x2A)).append(char(2));
    appendU16(frame, 0x0102);
    // Counts the body without the six header bytes; as a 16-bit field it holds at most 65,535.
    appendU16(frame, quint16(body.size()));
    return frame + body;
}

// Filling the packet is part of the timed work, as building the body is in handWrittenSend.
QByteArray coderWrittenSend(QByteArray const& a_text)
{
    XPacket<CFlapParser> packet;
    _FLAP_HEADER flap;
    flap.channel = 2;
    flap.sequence = 0x0102;
    packet.appendValue(flap, NValues::FlapHeader);
    _SNAC_HEADER snac;
    snac.family = 0x0004;
    snac.subtype = 0x0006;
    snac.requestId = 5;
    packet.appendValue(snac, NValues::SnacHeader);
    packet.appendValue(kCodecCookie, NValues::Cookie);
    packet.appendValue(kCodecUin, NValues::Uin);
    packet.appendValue(a_text, NValues::MessageText);
    QByteArray bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::WriteOnly);
    packet.write<CIcqSendMessageCoder>(&device);
    return bytes;
}

// The 04/07 a server delivers for that message.
QByteArray receivedFrame(QByteArray const& a_text)
{
    QByteArray const uin = kCodecUin.toUtf8();
    QByteArray body;
    appendU16(body, 0x0004);
    appendU16(body, 0x0007);
    appendU16(body, 0);
    appendU32(body, 0x80000001);
    appendU64(body, kCodecCookie);
    appendU16(body, 1);
    body.append(char(uin.size())).append(uin);
    appendU16(body, 0);
    // Must equal the number of blocks in the hex below: handRead steps over exactly that many
    // before it looks for type 0x0002.
    appendU16(body, 3);
    body.append(QByteArray::fromHex("0001000200500006000400001000000300040000000A"));
    appendMessageTlv(body, a_text);
    QByteArray frame;
    frame.append(char(0x2A)).append(char(2));
    appendU16(frame, 7);
    appendU16(frame, quint16(body.size()));
    return frame + body;
}

// What the message reader keeps of a 04/07, read by hand.
struct HandReadMessage
{
    quint64 cookie = 0;
    quint16 channel = 0;
    QString uin;
    QByteArray text;
};

// Walks the frame by offsets alone and does not check the lengths it reads against the frame's
// size, so it needs a whole, well-formed frame such as receivedFrame makes.
HandReadMessage handRead(QByteArray const& a_frame)
{
    auto const u16At = [&](int a_at) { return qFromBigEndian<quint16>(a_frame.constData() + a_at); };
    HandReadMessage message;
    // Past the FLAP and SNAC headers the body starts at 16. With a 9-digit uin the cookie is at
    // 16, the channel at 24, the name's length at 26, the name at 27, the block count at 38 and
    // the first block at 40.
    int at = 6 + 10;
    message.cookie = qFromBigEndian<quint64>(a_frame.constData() + at);
    message.channel = u16At(at + 8);
    // A plain char may be signed; the cast keeps a length above 127 from turning negative.
    int const nameLength = quint8(a_frame.at(at + 10));
    message.uin = QString::fromUtf8(a_frame.constData() + at + 11, nameLength);
    at += 11 + nameLength + 2;
    int const infoCount = u16At(at);
    at += 2;
    for (int index = 0; index < infoCount; ++index)
        at += 4 + u16At(at + 2);
    while (at + 4 <= a_frame.size()) {
        int const type = u16At(at);
        int const length = u16At(at + 2);
        int inner = at + 4;
        // Moves to the next TLV before the type is tested, so that the continue below cannot loop
        // on the same one. It also marks where this value ends for the inner loop.
        at = inner + length;
        if (type != 0x0002)
            continue;
        while (inner + 4 <= at) {
            int const partLength = u16At(inner + 2);
            if (u16At(inner) == 0x0101)
                message.text = a_frame.mid(inner + 8, partLength - 4);
            // The part's length leaves out its own 4-byte header, hence the 4 added here. The text
            // starts 8 bytes in, after that header and 4 more bytes which the length does count.
            inner += 4 + partLength;
        }
    }
    return message;
}

// Taken by value because QBuffer wants a non-const array. The text is set in the callback, so it
// stays empty when no packet is delivered before read returns.
QByteArray chainRead(QByteArray a_frame)
{
    QBuffer device(&a_frame);
    device.open(QIODevice::ReadOnly);
    XPacketStream<CFlapParser> stream;
    QByteArray text;
    stream.read(&device, [&](std::unique_ptr<XPacket<CFlapParser>> a_packet) {
        text = a_packet->value<QByteArray>(NValues::MessageText);
    });
    return text;
}

void encodeWithCoder(benchmark::State& a_state)
{
    QByteArray const text = codecText();
    for (auto _ : a_state)
        benchmark::DoNotOptimize(coderWrittenSend(text));
}

void encodeByHand(benchmark::State& a_state)
{
    QByteArray const text = codecText();
    for (auto _ : a_state)
        benchmark::DoNotOptimize(handWrittenSend(text));
}

void decodeWithReaders(benchmark::State& a_state)
{
    // Built before the loop, so that only the reading is timed.
    QByteArray const frame = receivedFrame(codecText());
    for (auto _ : a_state)
        benchmark::DoNotOptimize(chainRead(frame));
}

void decodeByHand(benchmark::State& a_state)
{
    QByteArray const frame = receivedFrame(codecText());
    for (auto _ : a_state)
        benchmark::DoNotOptimize(handRead(frame));
}

// Keeps each benchmark's time per iteration, for the ratios.
class CodecRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(std::vector<Run> const& a_runs) override
    {
        // A repeated name overwrites its earlier time, so the last run counts.
        for (Run const& run : a_runs)
            times[QString::fromStdString(run.benchmark_name())] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(a_runs);
    }

    QMap<QString, double> times;
};

} // namespace

// The function names become the keys in CodecRatioReporter's map; main looks them up as strings,
// so a renamed function needs its string changed too.
BENCHMARK(encodeWithCoder);
BENCHMARK(encodeByHand);
BENCHMARK(decodeWithReaders);
BENCHMARK(decodeByHand);

int main(int argc, char** argv)
{
    QByteArray const text = codecText();
    // Timing starts only when both writers give the same bytes and both readers the same text;
    // otherwise the ratios would compare different work.
    if (coderWrittenSend(text) != handWrittenSend(text) || chainRead(receivedFrame(text)) != text
        || handRead(receivedFrame(text)).text != text) {
        std::fprintf(stderr, "oscar_codec: the coder and the baseline disagree\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    CodecRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // A benchmark that did not run, for instance one left out by a filter, has no time in the map;
    // a missing baseline then gives 0.0 instead of a division by zero.
    auto const ratio = [&](char const* a_ours, char const* a_baseline) {
        double const baseline = reporter.times.value(QString::fromLatin1(a_baseline));
        return baseline > 0 ? reporter.times.value(QString::fromLatin1(a_ours)) / baseline : 0.0;
    };
    std::printf(
        "encode ratio (CIcqSendMessageCoder / hand-rolled writer): %.2f\n", ratio("encodeWithCoder", "encodeByHand"));
    std::printf(
        "decode ratio (reading chain / hand-rolled reader): %.2f\n", ratio("decodeWithReaders", "decodeByHand"));
    return 0;
}
