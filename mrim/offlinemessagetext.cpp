#include "offlinemessagetext.h"

#include <QHash>
#include <QStringList>
#include <QTextCodec>

namespace NZylNetwork::NMailRu {

namespace {

QString const kOfflineFrom = QStringLiteral("From");
QString const kOfflineContentType = QStringLiteral("Content-Type");
QString const kOfflineMultipart = QStringLiteral("multipart/alternative");
QString const kOfflinePlainText = QStringLiteral("text/plain");

// Header name -> the values of its lines, joined; a "Content-Type" line is
// kept under its media type with its first parameter as the value.
using OfflineHeaders = QHash<QString, QString>;

void addOfflineHeader(OfflineHeaders& a_headers, QString const& a_line)
{
    QStringList const pieces = a_line.split(QStringLiteral(": "));
    if (pieces.size() != 2)
        return;
    if (pieces.at(0) != kOfflineContentType) {
        a_headers[pieces.at(0)] += pieces.at(1);
        return;
    }
    QStringList const type = pieces.at(1).split(QLatin1Char(';'));
    if (type.size() >= 2)
        a_headers[type.at(0)] += type.at(1);
}

QString parameterOf(OfflineHeaders const& a_headers, QString const& a_name, QString const& a_parameter)
{
    QString value = a_headers.value(a_name);
    return value.remove(a_parameter).trimmed();
}

// Lines end at a line feed, with or without a carriage return before it.
QStringList linesOf(QString const& a_text)
{
    QStringList lines = a_text.split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

} // namespace

MrimOfflineText decodeOfflineText(QString const& a_text)
{
    QStringList const lines = linesOf(a_text);
    OfflineHeaders headers;
    int bodyStart = lines.size();
    for (int index = 0; index < lines.size(); ++index) {
        if (lines.at(index).isEmpty()) {
            bodyStart = index;
            break;
        }
        addOfflineHeader(headers, lines.at(index));
    }
    QString const body = lines.mid(bodyStart).join(QLatin1Char('\n'));

    QString const separator
        = QStringLiteral("--") + parameterOf(headers, kOfflineMultipart, QStringLiteral("boundary="));
    QStringList const parts = body.split(separator, Qt::SkipEmptyParts);
    MrimOfflineText decoded { headers.value(kOfflineFrom).trimmed(), body };
    if (parts.isEmpty())
        return decoded;
    QByteArray const bytes = QByteArray::fromBase64(parts.first().toLatin1());
    QString const charset = parameterOf(headers, kOfflinePlainText, QStringLiteral("charset="));
    QTextCodec* const codec = charset.isEmpty() ? nullptr : QTextCodec::codecForName(charset.toLatin1());
    QString const text = codec ? codec->toUnicode(bytes) : QString();
    // A body that decodes to nothing goes on undecoded: what the kernel was
    // not handed must not be deleted on the server as empty.
    if (codec && (!text.isEmpty() || body.trimmed().isEmpty()))
        decoded.text = text;
    return decoded;
}

} // namespace NZylNetwork::NMailRu
