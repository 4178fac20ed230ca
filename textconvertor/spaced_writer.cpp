/*
 * Builds the output text piece by piece, with two flags carried between calls. One remembers that
 * a link was just written, so that the next text can be set off by a blank; the other tells
 * whether a paragraph has closed since the last one opened, and so whether a separator is due.
 */
#include "spaced_writer.h"

namespace textconvertor {
namespace {

bool isSeparator(QChar a_char)
{
    return a_char == QLatin1Char(' ') || a_char == QLatin1Char('\n') || a_char == QLatin1Char('\t');
}

} // namespace

void SpacedWriter::beginSpacing()
{
    m_paragraphStart = true;
    m_pendingBlank = false;
}

bool SpacedWriter::openParagraph()
{
    m_pendingBlank = false;
    bool const separate = !m_paragraphStart;
    m_paragraphStart = true;
    return separate;
}

void SpacedWriter::closeParagraph()
{
    m_pendingBlank = false;
    m_paragraphStart = false;
}

void SpacedWriter::writeMark(QString const& a_written)
{
    m_pendingBlank = false;
    m_result += a_written;
}

void SpacedWriter::writeText(QString const& a_text, QString const& a_written)
{
    if (a_text.isEmpty())
        return;
    // After a link, "abc" gets a blank in front, while " abc" or a line break already separates.
    if (m_pendingBlank && !isSeparator(a_text.at(0)))
        m_result += QLatin1Char(' ');
    m_pendingBlank = false;
    m_result += a_written;
}

void SpacedWriter::writeLink(QString const& a_written)
{
    m_pendingBlank = false;
    if (!m_result.isEmpty() && !isSeparator(m_result.at(m_result.size() - 1)))
        m_result += QLatin1Char(' ');
    m_result += a_written;
    m_pendingBlank = true;
}

} // namespace textconvertor
