#include "streaminput.h"

#include <QTextCodec>

// Deprecated in Qt 5.15; see xmppparser.h.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace XMPP {

namespace {

constexpr int kMibUtf8 = 106;
constexpr int kMibUtf16BigEndian = 1013;
constexpr int kMibUtf16LittleEndian = 1014;
QByteArray const kBigEndianMark("\xFE\xFF", 2);
QByteArray const kLittleEndianMark("\xFF\xFE", 2);

bool isByteOrderByte(char a_byte)
{
    return uchar(a_byte) == 0xFE || uchar(a_byte) == 0xFF;
}

bool isQuote(QChar a_char)
{
    return a_char == QLatin1Char('"') || a_char == QLatin1Char('\'');
}

} // namespace

StreamInput::StreamInput()
{
    reset();
}

StreamInput::~StreamInput() = default;

void StreamInput::reset()
{
    m_codec = nullptr;
    m_markLength = 0;
    m_decoder.reset();
    m_bytes.clear();
    m_decoded.clear();
    m_encodingName.clear();
    m_consumed.clear();
    m_position = 0;
    m_paused = false;
    m_headerPhase = true;
    m_leadingCheck = true;
    m_lastChar = QChar();
}

QChar StreamInput::next()
{
    if (m_paused)
        return EndOfData;
    return readChar();
}

void StreamInput::appendBytes(QByteArray const& a_bytes)
{
    m_bytes.append(a_bytes);
}

// UTF-16 by its byte-order mark, which is no part of the text. The byte
// order is taken from the mark and the mark is skipped: Qt's UTF-16 decoder,
// fed one byte at a time, hands the mark on as a character.
void StreamInput::chooseDecoder()
{
    QByteArray const head = m_bytes.mid(m_position, 2);
    int mib = kMibUtf8;
    if (head == kBigEndianMark)
        mib = kMibUtf16BigEndian;
    else if (head == kLittleEndianMark)
        mib = kMibUtf16LittleEndian;
    m_markLength = mib == kMibUtf8 ? 0 : head.size();
    m_position += m_markLength;
    m_codec = QTextCodec::codecForMib(mib);
    m_encodingName = QString::fromLatin1(m_codec->name());
    m_decoder.reset(m_codec->makeDecoder());
}

void StreamInput::processBuf()
{
    if (!m_decoder) {
        int const undecoded = m_bytes.size() - m_position;
        if (undecoded == 0)
            return;
        // One byte that may begin a byte-order mark: wait for the second.
        if (isByteOrderByte(m_bytes.at(m_position)) && undecoded < 2)
            return;
        chooseDecoder();
    }
    if (!m_headerPhase)
        return;
    for (;;) {
        int const open = m_decoded.indexOf(QLatin1Char('<'));
        int const close = open < 0 ? -1 : m_decoded.indexOf(QLatin1Char('>'), open);
        if (close >= 0) {
            QString const name = processXmlHeader(m_decoded.mid(open, close - open + 1));
            QTextCodec* named = name.isEmpty() ? nullptr : QTextCodec::codecForName(name.toLatin1());
            endHeaderPhase(named ? named : m_codec);
            return;
        }
        QString piece;
        if (!tryExtractPart(&piece))
            return;
        if ((m_leadingCheck && hasTextBeforeTag(piece)) || m_decoded.size() >= kHeaderLimit) {
            endHeaderPhase(m_codec);
            return;
        }
        m_decoded += piece;
    }
}

// Every held byte after the byte-order mark is decoded again, by a fresh
// decoder.
void StreamInput::endHeaderPhase(QTextCodec* a_codec)
{
    m_codec = a_codec;
    m_encodingName = QString::fromLatin1(a_codec->name());
    m_decoder.reset(a_codec->makeDecoder());
    m_headerPhase = false;
    m_decoded.clear();
    m_position = m_markLength;
    m_consumed.clear();
}

bool StreamInput::hasTextBeforeTag(QString const& a_piece)
{
    int end = a_piece.indexOf(QLatin1Char('<'));
    if (end < 0)
        end = a_piece.size();
    else
        m_leadingCheck = false;
    for (int i = 0; i < end; ++i) {
        if (!a_piece.at(i).isSpace())
            return true;
    }
    return false;
}

bool StreamInput::tryExtractPart(QString* a_out)
{
    if (m_consumed.size() > m_consumedLimit)
        return false;
    QString text;
    while (text.isEmpty() && m_position < m_bytes.size())
        text = m_decoder->toUnicode(m_bytes.constData() + m_position++, 1);
    if (text.isEmpty())
        return false;
    m_consumed += text;
    *a_out = text;
    // Not in the header phase, which decodes its bytes again. Compacting
    // only once the decoded part outweighs the rest keeps a large chunk from
    // being moved again for every kCompactAt bytes read from it.
    if (!m_headerPhase && m_position >= kCompactAt && m_position >= m_bytes.size() - m_position) {
        m_bytes.remove(0, m_position);
        m_position = 0;
    }
    return true;
}

QChar StreamInput::readChar(bool a_peek)
{
    if (m_headerPhase)
        return EndOfData;
    if (m_decoded.isEmpty() && !tryExtractPart(&m_decoded))
        return EndOfData;
    QChar const c = m_decoded.at(0);
    if (!a_peek)
        m_decoded.remove(0, 1);
    m_lastChar = c;
    return c;
}

QString StreamInput::takeConsumed()
{
    QString consumed;
    consumed.swap(m_consumed);
    return consumed;
}

QString processXmlHeader(QString const& a_header)
{
    if (!a_header.startsWith(QLatin1String("<?xml")))
        return QString();
    int const end = a_header.indexOf(QLatin1Char('>'));
    int start = a_header.indexOf(QLatin1String("encoding"));
    if (start < 0 || start >= end)
        return QString();
    while (!isQuote(a_header.at(start))) {
        if (++start > end)
            return QString();
    }
    QString name;
    for (int i = start + 1; !isQuote(a_header.at(i)); ++i) {
        if (i >= end)
            return QString();
        name += a_header.at(i);
    }
    return name;
}

} // namespace XMPP
