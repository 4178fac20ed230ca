/*
 * Reads plain text in one pass from left to right. beginParse first finds the links and smiles of
 * the whole source; getNextToken then hands out one piece per call, and parse or simpleParse joins
 * the pieces. The position, the cursors into the two match lists and the open-code flag are shared
 * state: the cursors only move forward with the position, and an open code block turns link and
 * smile matching off.
 */
#include "plain_parser.h"

#include "html_escape.h"
#include "link_finder.h"
#include "tags.h"
#include <zyl/textconvertor/smile_convertor.h>

namespace textconvertor {
namespace {

QLatin1String const kCodeOpen("{{{");
QLatin1String const kCodeClose("}}}");

bool isDropped(QChar a_char)
{
    // NUL, the byte order mark and its byte-swapped form leave no trace in the result.
    ushort const code = a_char.unicode();
    return code == 0x0000 || code == 0xFEFF || code == 0xFFFE;
}

bool isLineBreak(QChar a_char)
{
    // Besides the line feed, the line separator, the object replacement character and the
    // replacement character count as breaks.
    ushort const code = a_char.unicode();
    return code == 0x000A || code == 0x2028 || code == 0xFFFC || code == 0xFFFD;
}

// Characters that need a look of their own; all others are copied escaped.
bool isSpecial(QChar a_char)
{
    ushort const code = a_char.unicode();
    return isDropped(a_char) || isLineBreak(a_char) || code == 0x00A0 || code == '\t' || code == '{' || code == '}';
}

} // namespace

template <>
text::Internal convert<text::Internal, text::Plain>(text::Plain const& a_source, CSmileConvertor const* a_smiles)
{
    ParsePlaintText reader(a_smiles, a_source.value);
    reader.parse();
    return text::Internal { reader.result() };
}

ParsePlaintText::ParsePlaintText(CSmileConvertor const* a_smiles, QString const& a_source)
    : m_smiles(a_smiles)
    , m_source(a_source)
{
}

void ParsePlaintText::parse()
{
    m_withoutCode = false;
    beginParse(false);
    for (Piece piece = getNextToken(); piece.second != endPiece; piece = getNextToken()) {
        switch (piece.second) {
        case breakPiece:
            // Breaks are only counted until text or a code end follows, so trailing ones are never
            // written: "a\n\nb\n" gives "a", two break tags and "b".
            ++m_pendingBreaks;
            break;
        case textPiece:
            openParagraphIfNeed();
            addBreakersIfNeed();
            m_result += piece.first;
            break;
        case codeOpenPiece:
            openParagraphIfNeed();
            openCode();
            break;
        case codeClosePiece:
            addBreakersIfNeed();
            closeCode();
            break;
        }
    }
    endParse(false);
}

void ParsePlaintText::simpleParse(bool a_keepCodes)
{
    // Only the smile search reads this flag. As openCode is not called here, m_codeOpen stays
    // false: "{{{" and "}}}" come out as typed, and links and smiles between them are still
    // replaced.
    m_withoutCode = !a_keepCodes;
    beginParse(true);
    for (Piece piece = getNextToken(); piece.second != endPiece; piece = getNextToken())
        m_result += piece.first;
    endParse(true);
}

void ParsePlaintText::beginParse(bool a_noMessage)
{
    m_result.clear();
    m_result.reserve(m_source.size() + m_source.size() / 8);
    m_position = 0;
    m_pendingBreaks = 0;
    m_paragraphOpen = false;
    m_codeOpen = false;
    // Both searches index into m_source, and findSmiles reads m_withoutCode, so the callers set
    // that flag before beginParse.
    findLinks();
    findSmiles();
    if (!a_noMessage)
        openMessage();
}

void ParsePlaintText::endParse(bool a_noMessage)
{
    if (a_noMessage)
        return;
    // Code closes before the paragraph so that the tags nest, also when the source never closes
    // its "{{{".
    closeCodeIfNeed();
    closeParagraphIfNeed();
    closeMessages();
}

ParsePlaintText::Piece ParsePlaintText::getNextToken()
{
    if (m_position >= m_source.size())
        return Piece(QString(), endPiece);

    if (!m_codeOpen) {
        // Links are tried before smiles, so a link wins where both start. In these two results the
        // second member is the number of source characters matched, with 0 for none, and not a
        // PieceKind.
        Piece const link = getLinkFromString();
        if (link.second > 0) {
            m_position += link.second;
            return Piece(link.first, textPiece);
        }
        Piece const smile = getSmileFromString();
        if (smile.second > 0) {
            m_position += smile.second;
            return Piece(smile.first, textPiece);
        }
    }

    QChar const c = m_source.at(m_position);
    if (!isSpecial(c))
        return textRun();
    // From here on m_position is behind c, so the checks below look at the characters that follow
    // it.
    ++m_position;
    // The piece is empty but not endPiece, so the caller's loop goes on.
    if (isDropped(c))
        return Piece(QString(), textPiece);
    if (c.unicode() == 0x00A0)
        return Piece(QStringLiteral(" "), textPiece);
    // The tag text serves simpleParse; parse looks at the kind alone and writes the tag later.
    if (isLineBreak(c))
        return Piece(breakLineTag, breakPiece);
    if (c == QLatin1Char('\t'))
        return Piece(tabTag, textPiece);

    // "{{{" opens only with something behind it: at the very end it is text.
    int const rest = m_source.size() - m_position;
    if (c == QLatin1Char('{') && !m_codeOpen && rest > 2 && m_source.midRef(m_position, 2) == QLatin1String("{{")) {
        m_position += 2;
        return Piece(kCodeOpen, codeOpenPiece);
    }
    // For "}}}}" the first call finds a "}" two places on and returns one brace as text; the next
    // call has rest = 2 and closes the block.
    if (c == QLatin1Char('}') && m_codeOpen && rest >= 2 && m_source.midRef(m_position, 2) == QLatin1String("}}")) {
        // In a run of four or more "}" the last three close the block.
        if (rest > 2 && m_source.at(m_position + 2) == QLatin1Char('}'))
            return Piece(QStringLiteral("}"), textPiece);
        m_position += 2;
        return Piece(kCodeClose, codeClosePiece);
    }
    return Piece(QString(c), textPiece);
}

// Ordinary characters up to the next special one, link or smile, escaped.
ParsePlaintText::Piece ParsePlaintText::textRun()
{
    int const limit = m_codeOpen ? m_source.size() : nextMarkedPosition();
    // The first character was already checked by getNextToken, so a run takes at least one and the
    // position always advances.
    int end = m_position + 1;
    while (end < limit && !isSpecial(m_source.at(end)))
        ++end;
    QString run;
    appendHtmlEscaped(run, m_source.midRef(m_position, end - m_position));
    m_position = end;
    return Piece(run, textPiece);
}

int ParsePlaintText::nextMarkedPosition()
{
    // Looks ahead without moving the cursors. Taking the first match behind the position as the
    // nearest requires both lists to be in ascending order.
    int next = m_source.size();
    for (int i = m_nextLink; i < m_links.size(); ++i) {
        if (m_links.at(i).first > m_position) {
            next = m_links.at(i).first;
            break;
        }
    }
    for (int i = m_nextSmile; i < m_smileMatches.size(); ++i) {
        if (m_smileMatches.at(i).first.first > m_position) {
            next = qMin(next, m_smileMatches.at(i).first.first);
            break;
        }
    }
    return next;
}

ParsePlaintText::Piece ParsePlaintText::getLinkFromString()
{
    while (m_nextLink < m_links.size() && m_links.at(m_nextLink).first < m_position)
        ++m_nextLink;
    if (m_nextLink >= m_links.size() || m_links.at(m_nextLink).first != m_position)
        return Piece(QString(), 0);
    Range const link = m_links.at(m_nextLink++);
    return Piece(linkTag.arg(m_source.mid(link.first, link.second)), link.second);
}

ParsePlaintText::Piece ParsePlaintText::getSmileFromString()
{
    while (m_nextSmile < m_smileMatches.size() && m_smileMatches.at(m_nextSmile).first.first < m_position)
        ++m_nextSmile;
    if (m_nextSmile >= m_smileMatches.size() || m_smileMatches.at(m_nextSmile).first.first != m_position)
        return Piece(QString(), 0);
    auto const& smile = m_smileMatches.at(m_nextSmile);
    return Piece(smile.second, smile.first.second);
}

void ParsePlaintText::findLinks()
{
    m_links = findLinkAddresses(m_source);
    m_nextLink = 0;
}

void ParsePlaintText::findSmiles()
{
    // Cleared first, so that without a smile convertor there are no matches and smile codes stay
    // text.
    m_smileMatches.clear();
    if (m_smiles)
        m_smileMatches = m_smiles->findSmiles(m_source, m_withoutCode);
    m_nextSmile = 0;
}

void ParsePlaintText::openMessage()
{
    m_result += openMessageTag;
}

void ParsePlaintText::closeMessages()
{
    m_result += closeMessageTag;
}

void ParsePlaintText::openParagraphIfNeed()
{
    // The flag is reset only at the start and end of a parse, which keeps a message to one
    // paragraph; a source that is empty or holds only breaks gets none.
    if (m_paragraphOpen)
        return;
    m_result += openParagraphTag;
    m_paragraphOpen = true;
}

void ParsePlaintText::closeParagraphIfNeed()
{
    if (!m_paragraphOpen)
        return;
    m_result += closePagaraphTag;
    m_paragraphOpen = false;
}

void ParsePlaintText::addBreakersIfNeed()
{
    for (; m_pendingBreaks > 0; --m_pendingBreaks)
        m_result += breakLineTag;
}

void ParsePlaintText::openCode()
{
    m_result += openCodeTag;
    // This flag makes getNextToken look for "}}}" and leave links and smiles as text until
    // closeCode resets it.
    m_codeOpen = true;
}

void ParsePlaintText::closeCode()
{
    m_result += closeCodeTag;
    m_codeOpen = false;
}

void ParsePlaintText::closeCodeIfNeed()
{
    if (m_codeOpen)
        closeCode();
}

} // namespace textconvertor
