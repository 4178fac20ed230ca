/*
 * Writes the parts of a message as RTF into m_result, with the spacing left to SpacedWriter.
 * beginParse() and endParse() open and close the outer group, so the other calls belong between
 * them. Control words for paragraphs, breaks, tabulators and code end in a space, which RTF
 * readers swallow; without it, letters that follow would join the word.
 */
#include "rtf_writer.h"

#include "rtf_unicode.h"
#include "smile_code.h"

namespace textconvertor {
namespace {

constexpr ushort kLastLatin1 = 0x00FF;

} // namespace

QString rtfEscaped(QString const& a_text)
{
    QString escaped;
    escaped.reserve(a_text.size());
    for (QChar const c : a_text) {
        ushort const code = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            escaped += QLatin1Char('\\');
            escaped += c;
        } else if (code != 0 && code <= kLastLatin1) {
            escaped += c;
        } else {
            escaped += QLatin1String("\\u") + QString::number(rtfUnicodeValue(c)) + QLatin1Char('?');
        }
    }
    return escaped;
}

void ConvertToRtfHelper::beginParse()
{
    beginSpacing();
    m_result += QLatin1String("{\\rtf1 ");
}

void ConvertToRtfHelper::endParse()
{
    m_result += QLatin1Char('}');
}

void ConvertToRtfHelper::paragraph(bool a_open)
{
    if (!a_open)
        closeParagraph();
    else if (openParagraph())
        m_result += QLatin1String("\\par ");
}

void ConvertToRtfHelper::code(bool a_open)
{
    m_result += a_open ? QLatin1String("{\\zylcode ") : QLatin1String("}");
}

void ConvertToRtfHelper::breaklinke()
{
    writeMark(QStringLiteral("\\line "));
}

void ConvertToRtfHelper::tab()
{
    writeMark(QStringLiteral("\\tab "));
}

void ConvertToRtfHelper::text(QString const& a_text)
{
    writeText(a_text, rtfEscaped(a_text));
}

void ConvertToRtfHelper::smile(Type const& a_type, QString const&)
{
    // Going through text() escapes the code as well, so ":}" is written as ":\}".
    text(smileCode(m_smiles, a_type));
}

void ConvertToRtfHelper::link(QString const& a_address)
{
    writeLink(rtfEscaped(a_address));
}

} // namespace textconvertor
