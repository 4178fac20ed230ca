#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace NZylNetwork::NMailRu {

constexpr char kTransferHelloWord[] = "MRA_FT_HELLO";
constexpr char kTransferGetFileWord[] = "MRA_FT_GET_FILE";
// A peer line longer than this is no line of the protocol: the peer is
// refused rather than buffered without end.
constexpr int kMaxTransferLine = 4096;

// Collects one line of the peer file transfer from the reads that carry
// it. A hello is UTF-8 and ends at its first zero byte. A file request may
// also come as UTF-16, whose characters hold zero bytes, so it ends once a
// read ends with a zero byte; when its bytes then read as UTF-8 or
// Windows-1251, a zero byte inside them ends the line there, and what
// follows is the next request, kept in rest().
class CTransferLine
{
public:
    enum class Kind
    {
        Hello,
        Request,
    };
    enum class State
    {
        Waiting,
        Complete,
        // Past kMaxTransferLine bytes without an end.
        Overlong,
    };

    explicit CTransferLine(Kind a_kind);

    State append(QByteArray const& a_bytes);
    // The decoded line, once complete.
    QString text() const;
    // The bytes after the line.
    QByteArray rest() const;

private:
    Kind m_kind;
    QByteArray m_buffer;
    State m_state = State::Waiting;
    QString m_text;
    QByteArray m_rest;
};

// The words of a line, split at every blank: empty words stay.
QStringList transferLineWords(QString const& a_text);
// Whether a hello's words are the hello of a_uin (letter case counts).
bool isHelloOf(QStringList const& a_words, QString const& a_uin);

} // namespace NZylNetwork::NMailRu
