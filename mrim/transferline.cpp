/*
 * Gathers a peer's line from reads that may split it anywhere, and offers helpers to take the line
 * apart. Bytes pile up in one buffer until an end is found; then the text is decoded, the bytes
 * after the end go to the rest, and later reads are added there too. An overlong line is final:
 * further bytes are dropped.
 */
#include "transferline.h"

#include <zyl/network/parser.h>

#include <QBuffer>

namespace NZylNetwork::NMailRu {

namespace {

// In the encoding the bytes suggest, as an LPS is read.
QString guessedText(QByteArray a_bytes)
{
    QBuffer device(&a_bytes);
    device.open(QIODevice::ReadOnly);
    return CParser::readString(&device, a_bytes.size());
}

} // namespace

CTransferLine::CTransferLine(Kind a_kind)
    : m_kind(a_kind)
{
}

CTransferLine::State CTransferLine::append(QByteArray const& a_bytes)
{
    if (m_state == State::Complete) {
        m_rest += a_bytes;
        return m_state;
    }
    if (m_state == State::Overlong)
        return m_state;
    m_buffer += a_bytes;
    int end = -1;
    if (m_kind == Kind::Hello) {
        end = m_buffer.indexOf('\0');
        if (end >= 0)
            m_text = QString::fromUtf8(m_buffer.left(end));
    } else if (!m_buffer.isEmpty() && m_buffer.endsWith('\0')) {
        end = m_buffer.size() - 1;
        m_text = guessedText(m_buffer.left(end));
        // Read as UTF-16, the zero bytes are halves of characters and the text holds no null. A
        // null in the text means a one-byte reading, so two requests in one read, "a 1\0b 2\0",
        // end at the first zero: the line is "a 1" and the rest "b 2\0".
        int const inner = m_text.contains(QChar(QChar::Null)) ? m_buffer.indexOf('\0') : -1;
        if (inner >= 0 && inner < end) {
            end = inner;
            m_text = guessedText(m_buffer.left(end));
        }
    }
    // An end beyond the limit counts as none, so the text decoded above is cleared. Exactly 4096
    // bytes without an end still wait; one more makes the line overlong.
    if (end < 0 || end > kMaxTransferLine) {
        m_text.clear();
        m_state = m_buffer.size() > kMaxTransferLine ? State::Overlong : State::Waiting;
        return m_state;
    }
    m_rest = m_buffer.mid(end + 1);
    m_buffer.clear();
    m_state = State::Complete;
    return m_state;
}

QString CTransferLine::text() const
{
    return m_text;
}

QByteArray CTransferLine::rest() const
{
    return m_rest;
}

QStringList transferLineWords(QString const& a_text)
{
    return a_text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

bool isHelloOf(QStringList const& a_words, QString const& a_uin)
{
    return a_words.size() == 2 && a_words.at(0) == QLatin1String(kTransferHelloWord) && a_words.at(1) == a_uin;
}

} // namespace NZylNetwork::NMailRu
