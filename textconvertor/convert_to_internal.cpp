/*
 * Turns received bytes into internal text by decoding them and passing the result to the RTF, HTML
 * or plain reader. A format given to the constructor decides the reader; without one,
 * detectMimeType looks at how the decoded text begins, using the two prefix tests at the end.
 */
#include "convert_to_internal.h"

#include "html_reader.h"
#include "plain_parser.h"
#include "rtf_reader.h"

#include <QCoreApplication>
#include <QTextCodec>

namespace textconvertor {
namespace {

QLatin1String const kPlain("text/plain");
QLatin1String const kHtml("text/html");
QLatin1String const kRtf("text/rtf");

} // namespace

ConvertToInternal::ConvertToInternal(
    QString const& a_mimeType, QByteArray const& a_charset, Ptr<ISmileTable const> const& a_table)
    : m_mimeType(a_mimeType)
    , m_charset(a_charset)
    , m_table(a_table)
{
}

QString ConvertToInternal::convert(QByteArray const& a_bytes) const
{
    QString const mimeType = m_mimeType.isEmpty() ? detectMimeType(a_bytes, m_charset) : m_mimeType;
    QTextCodec* const codec = QTextCodec::codecForName(m_charset);
    // Without a codec the bytes cannot be read, so a translated notice stands in for the message.
    // It goes through the plain reader to come out in internal format too, and without smiles.
    // This also covers the null type that detection gives in this case.
    if (!codec) {
        QString const notice = QCoreApplication::translate("QObject", "Не поддерживаемый формат сообщения");
        return textconvertor::convert<text::Internal, text::Plain>(text::Plain { notice }, nullptr).value;
    }
    // Null characters go after decoding, not before: in UTF-16 a zero byte is half of an ordinary
    // character.
    QString const decoded = codec->toUnicode(a_bytes).remove(QChar(0));
    CSmileConvertor const* const smiles = m_table ? m_table->smileConvertor() : nullptr;
    if (mimeType == kRtf)
        return textconvertor::convert<text::Internal, text::Rtf>(text::Rtf { decoded }, smiles).value;
    if (mimeType == kHtml)
        return textconvertor::convert<text::Internal, text::Html>(text::Html { decoded }, smiles).value;
    // Plain, and any type no reader knows: a peer's text never passes as internal text.
    return textconvertor::convert<text::Internal, text::Plain>(text::Plain { decoded }, smiles).value;
}

QString ConvertToInternal::detectMimeType(QByteArray const& a_bytes, QByteArray const& a_charset) const
{
    QTextCodec* const codec = QTextCodec::codecForName(a_charset);
    if (!codec)
        return QString();
    // The prefixes are sought in decoded text, since in a charset such as UTF-16 the raw bytes
    // would not match them.
    QString const decoded = codec->toUnicode(a_bytes);
    if (isRtfString(decoded))
        return kRtf;
    if (isHtmlString(decoded))
        return kHtml;
    return kPlain;
}

} // namespace textconvertor

bool isRtfString(QString const& a_text)
{
    // Letter case counts here, and a single space in front already makes the text something else.
    return a_text.startsWith(QLatin1String("{\\rtf"));
}

bool isHtmlString(QString const& a_text)
{
    return a_text.startsWith(QLatin1String("<HTML>"), Qt::CaseInsensitive);
}
