/*
 * Writes internal text into a QTextDocument at a cursor. insertInternal sets up the step parser,
 * which calls the helper's methods for the elements it meets, and each inserts its piece where the
 * last one ended. Between calls the state lies in the cursor's character format, the paragraph
 * flag and the code depth. Code spans and smiles are written in the form the document reader takes
 * back.
 */
#include "document_writer.h"

#include "step_parsing_convert.h"
#include "unescape.h"
#include <zyl/textconvertor/smile_records.h>

#include <QTextCharFormat>
#include <QTextImageFormat>

namespace textconvertor {
namespace {

QString const kCodeFamily = QStringLiteral("Courier New,courier");
constexpr QChar kLineSeparator(0x2028);

} // namespace

void ConvertToQTextDocumentHelper::beginParse()
{
    m_paragraphStart = true;
    m_codeDepth = 0;
}

// The line break is written when a later paragraph opens, not when one closes. Paragraphs "a" and
// "b" thus give two blocks, with no empty one before or after them.
void ConvertToQTextDocumentHelper::paragraph(bool a_open)
{
    if (!a_open) {
        m_paragraphStart = false;
        return;
    }
    if (!m_paragraphStart)
        m_cursor.insertText(QStringLiteral("\n"));
    m_paragraphStart = true;
}

void ConvertToQTextDocumentHelper::code(bool a_open)
{
    if (a_open) {
        // Only the outermost span writes markers and changes the font. A nested one would
        // otherwise save the code font as the one to return to.
        if (m_codeDepth++ > 0)
            return;
        QTextCharFormat format = m_cursor.charFormat();
        m_savedFamily = format.fontFamily();
        m_savedFixedPitch = format.fontFixedPitch();
        format.setFontFamily(kCodeFamily);
        format.setFontFixedPitch(true);
        m_cursor.setCharFormat(format);
        // The document reader knows code spans by their markers alone.
        m_cursor.insertText(QStringLiteral("{{{"));
        return;
    }
    // A close without an open span is ignored, so the depth never falls below zero. For two nested
    // spans it goes 1, 2, 1, 0, and only the last step goes on.
    if (m_codeDepth == 0 || --m_codeDepth > 0)
        return;
    m_cursor.insertText(QStringLiteral("}}}"));
    QTextCharFormat format = m_cursor.charFormat();
    format.setFontFamily(m_savedFamily);
    format.setFontFixedPitch(m_savedFixedPitch);
    m_cursor.setCharFormat(format);
}

void ConvertToQTextDocumentHelper::breaklinke()
{
    // The line separator breaks the line within the block; a newline would start a new block,
    // which the reader takes for a new paragraph.
    m_cursor.insertText(QString(kLineSeparator));
}

// A tab in code too is a tab alone: the document reader keeps every
// character, so padding written here would grow with each round trip.
void ConvertToQTextDocumentHelper::tab()
{
    m_cursor.insertText(QStringLiteral("\t"));
}

void ConvertToQTextDocumentHelper::text(QString const& a_text)
{
    m_cursor.insertText(a_text);
}

void ConvertToQTextDocumentHelper::smile(Type const& a_type, QString const& a_alt)
{
    // Name and variant are joined by a colon, just as the reader splits them again.
    QString const name = a_type.variant.isEmpty() ? a_type.name : a_type.name + QLatin1Char(':') + a_type.variant;
    // Without a filter every smile becomes an image. One the filter refuses is written as its own
    // text, or as a code made from the name when it has none.
    if (m_knownSmile && !m_knownSmile(name)) {
        m_cursor.insertText(a_type.text.isEmpty() ? unknownSmileCode(name) : unescaped(a_type.text));
        return;
    }
    QTextImageFormat format;
    format.setName(name);
    if (!a_alt.isEmpty())
        format.setToolTip(a_alt);
    // The text after the smile goes on in the format before it.
    QTextCharFormat const current = m_cursor.charFormat();
    // QTextDocument holds an image as this one character with an image format, which is how the
    // reader recognises it.
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
    m_cursor.setCharFormat(current);
}

void ConvertToQTextDocumentHelper::link(QString const& a_address)
{
    QTextCharFormat format = m_cursor.charFormat();
    format.setAnchor(true);
    format.setAnchorHref(a_address);
    m_cursor.insertText(a_address, format);
    // Only the link properties are cleared, so the text that follows is no link but keeps the font
    // and the rest of the format.
    format.clearProperty(QTextFormat::IsAnchor);
    format.clearProperty(QTextFormat::AnchorHref);
    m_cursor.setCharFormat(format);
}

void insertInternal(QTextCursor const& a_cursor, QString const& a_internal, SmileFilter const& a_knownSmile)
{
    StepParsingConvert<ConvertToQTextDocumentHelper> writer(a_internal);
    // Cursor and filter must be set before convert, which does all the writing.
    writer.setCursor(a_cursor);
    writer.setSmileFilter(a_knownSmile);
    writer.convert();
}

} // namespace textconvertor
