#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QTextDecoder>

// Deprecated in Qt 5.15; see xmppparser.h.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <QXmlInputSource>

#include <limits>
#include <memory>

namespace XMPP {

// The characters of the received bytes, handed to the SAX reader one at a
// time. Until the first tag is complete it only chooses the decoder: UTF-16
// from a byte-order mark, else UTF-8, or the encoding an XML declaration
// names; then every held byte is decoded again with it.
class StreamInput : public QXmlInputSource
{
public:
    // Decoded bytes are dropped from the front of the buffer from this many on.
    static constexpr int kCompactAt = 1024;
    // A first tag still open after this many characters ends the header
    // phase anyway, so that a peer cannot make the search grow without end.
    static constexpr int kHeaderLimit = 16 * 1024;

    StreamInput();
    ~StreamInput() override;

    void reset() override;
    // End-of-data while paused, so that the reader suspends after an event.
    QChar next() override;

    void appendBytes(QByteArray const& a_bytes);
    // Chooses the decoder and ends the header phase once it can.
    void processBuf();
    // The next character, or end-of-data; a peek leaves it for the reader.
    QChar readChar(bool a_peek = false);

    void setPaused(bool a_paused) { m_paused = a_paused; }
    QChar lastChar() const { return m_lastChar; }
    QString encoding() const { return m_encodingName; }
    QByteArray unprocessed() const { return m_bytes.mid(m_position); }
    // The text decoded since the last take.
    QString takeConsumed();
    void clearConsumed() { m_consumed.clear(); }
    int consumedLength() const { return m_consumed.size(); }
    // Past this many characters decoded since the last take, the input
    // answers end-of-data: one large chunk cannot carry an event past it.
    void setConsumedLimit(int a_limit) { m_consumedLimit = a_limit; }
    // The received bytes still held, decoded or not.
    int heldBytes() const { return m_bytes.size(); }

private:
    void chooseDecoder();
    void endHeaderPhase(QTextCodec* a_codec);
    bool hasTextBeforeTag(QString const& a_piece);
    bool tryExtractPart(QString* a_out);

    QTextCodec* m_codec = nullptr;
    int m_consumedLimit = std::numeric_limits<int>::max();
    // The bytes of a byte-order mark at the front of the stream.
    int m_markLength = 0;
    std::unique_ptr<QTextDecoder> m_decoder;
    QByteArray m_bytes;
    QString m_decoded;
    int m_position = 0;
    bool m_paused = false;
    bool m_headerPhase = true;
    QChar m_lastChar;
    QString m_encodingName;
    QString m_consumed;
    bool m_leadingCheck = true;
};

// The encoding an XML declaration names, or the empty text.
QString processXmlHeader(QString const& a_header);

} // namespace XMPP

#pragma GCC diagnostic pop
