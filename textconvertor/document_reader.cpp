/*
 * Walks a QTextDocument block by block and fragment by fragment and builds the internal markup in
 * m_result. Plain text gathers in m_part until a tag or smile has to be written; appendPart then
 * sends it through the plain-text reader, so it must run before anything else is added. Two flags
 * remember an open paragraph and an open code span. A span may run over several blocks, and the
 * paragraph in which it began then stays open around it.
 */
#include "document_reader.h"

#include "plain_parser.h"
#include "tags.h"
#include <zyl/textconvertor/smile_records.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

namespace textconvertor {
namespace {

QString const kCodeOpen = QStringLiteral("{{{");
QString const kCodeClose = QStringLiteral("}}}");
constexpr int kMarkerLength = 3;

// Image names come from received HTML as well: only a name that can stand
// in a smile element unescaped becomes one.
bool isSmileName(QString const& a_part)
{
    return checkStr(a_part) && !a_part.contains(QLatin1Char('\''));
}

} // namespace

ParseQTextDocument::ParseQTextDocument(
    CSmileConvertor const* a_smiles, QTextDocument const* a_document, bool a_keepCodes)
    : m_smiles(a_smiles)
    , m_document(a_document)
    , m_keepCodes(a_keepCodes)
{
}

void ParseQTextDocument::parse()
{
    // The state is reset first, so the same object can parse again. A null or empty document gives
    // just the message tags.
    m_result = openMessageTag;
    m_part.clear();
    m_paragraphOpen = false;
    m_codeOpen = false;
    if (m_document && !m_document->isEmpty()) {
        for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next())
            parseTextBlock(block);
    }
    // Ends a span whose closing marker never came. It must go before closeParagraph, which writes
    // only a line break while a span is open and would leave the paragraph unclosed.
    closeCode();
    closeParagraph();
    m_result += closeMessageTag;
}

void ParseQTextDocument::parseTextBlock(QTextBlock const& a_block)
{
    openParagraph();
    for (auto it = a_block.begin(); !it.atEnd(); ++it) {
        QTextFragment const fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        QTextCharFormat const format = fragment.charFormat();
        if (!format.isCharFormat())
            continue;
        if (format.objectType() == QTextFormat::ImageObject)
            appendSmile(format.toImageFormat().name(), fragment.length());
        else
            parseText(fragment.text());
    }
    closeParagraph();
}

// Cuts the text at the markers, looking for the closing one inside a span and the opening one
// outside. For "a{{{b}}}c", "a" is flushed before the span opens, "b" before it closes, and "c"
// waits in m_part for text that follows.
void ParseQTextDocument::parseText(QString a_text)
{
    while (!a_text.isEmpty()) {
        int at = a_text.indexOf(m_codeOpen ? kCodeClose : kCodeOpen);
        if (at < 0) {
            m_part += a_text;
            return;
        }
        // With "a}}}}" left, the first match is at 1 and moves to 2, so "a}" belongs to the code.
        if (m_codeOpen) {
            // In a run of four or more "}" the last three close the span.
            while (at + kMarkerLength < a_text.size() && a_text.at(at + kMarkerLength) == QLatin1Char('}'))
                ++at;
        }
        m_part += a_text.left(at);
        if (m_codeOpen)
            closeCode();
        else
            openCode();
        a_text.remove(0, at + kMarkerLength);
    }
}

// Equal neighbouring images share one fragment: one element per character.
void ParseQTextDocument::appendSmile(QString const& a_imageName, int a_count)
{
    if (a_imageName.isEmpty())
        return;
    QStringList const parts = a_imageName.split(QLatin1Char(':'));
    // A refused image leaves no trace, and the text around it goes on as one piece, as nothing is
    // flushed yet. Parts after a second colon are ignored.
    if (!isSmileName(parts.at(0)) || (parts.size() >= 2 && !isSmileName(parts.at(1))))
        return;
    QString element = openSmileTag + parts.at(0);
    if (parts.size() >= 2)
        element += QLatin1Char(':') + parts.at(1);
    element += closeSmileTag;
    // Text from before the image has to reach the result first, or the smile would overtake it.
    appendPart();
    for (int i = 0; i < a_count; ++i)
        m_result += element;
}

void ParseQTextDocument::appendPart()
{
    if (m_part.isEmpty())
        return;
    ParsePlaintText reader(m_smiles, m_part);
    reader.simpleParse(m_keepCodes);
    m_result += reader.result();
    m_part.clear();
}

void ParseQTextDocument::openParagraph()
{
    // A block that begins inside a code span opens no paragraph, as the earlier one is still open.
    if (m_codeOpen || m_paragraphOpen)
        return;
    m_result += openParagraphTag;
    m_paragraphOpen = true;
}

// Ends a block. Outside a span it closes the paragraph; inside one it writes a line break and
// leaves both open.
void ParseQTextDocument::closeParagraph()
{
    if (m_codeOpen) {
        // The code span goes on in the next block.
        appendPart();
        m_result += breakLineTag;
        return;
    }
    if (!m_paragraphOpen)
        return;
    appendPart();
    m_result += closePagaraphTag;
    m_paragraphOpen = false;
}

void ParseQTextDocument::openCode()
{
    if (m_codeOpen)
        return;
    appendPart();
    m_result += openCodeTag;
    m_codeOpen = true;
}

void ParseQTextDocument::closeCode()
{
    if (!m_codeOpen)
        return;
    // Flushed before the closing tag, so that the gathered text lands inside the span.
    appendPart();
    m_result += closeCodeTag;
    m_codeOpen = false;
}

} // namespace textconvertor
