/*
 * Cuts an internal text into tokens from left to right, with m_position marking the first
 * character not yet read. Text between tags comes back unescaped, a known tag as its own kind, and
 * a smile or link as its whole source element. Markup that is never closed turns the rest into one
 * text token, so a caller can loop until endToken on broken input too.
 */
#include "grama_parser.h"

#include "tags.h"
#include "unescape.h"

namespace textconvertor {
namespace {

// The closing tag of an element is searched from behind "<sm"/"<li".
constexpr int kCloseSearchOffset = 3;

} // namespace

QHash<QString, ConvertorGramaParser::Token> buildTokenHash()
{
    using P = ConvertorGramaParser;
    QHash<QString, P::Token> table;
    QPair<QString, P::TokenType> const tags[] = {
        { openMessageTag, P::openMessageToken },
        { closeMessageTag, P::closeMessageToken },
        { openParagraphTag, P::openParagraphToken },
        { closePagaraphTag, P::closeParagraphToken },
        { openCodeTag, P::openCodeToken },
        { closeCodeTag, P::closeCodeToken },
        { breakLineTag, P::breakLineToken },
        { tabTag, P::tabToken },
    };
    for (auto const& tag : tags)
        table.insert(tag.first, P::Token(tag.second, tag.first));
    table.insert(openSmileTagPart, P::Token(P::smileToken, QString()));
    table.insert(openLinkTag, P::Token(P::linkToken, QString()));
    return table;
}

ConvertorGramaParser::Token getToken(QString const& a_tag)
{
    // Built at the first call and shared by the later ones.
    static QHash<QString, ConvertorGramaParser::Token> const table = buildTokenHash();
    // A smile's tag goes on behind its fixed start, so it is matched by prefix; the other tags
    // must equal a table key exactly.
    if (a_tag.startsWith(openSmileTagPart))
        return ConvertorGramaParser::Token(ConvertorGramaParser::smileToken, QString());
    return table.value(a_tag, ConvertorGramaParser::Token(ConvertorGramaParser::otherTagToken, a_tag));
}

ConvertorGramaParser::ConvertorGramaParser(QString const& a_text)
    : m_text(a_text)
{
}

ConvertorGramaParser::Token ConvertorGramaParser::getNextToken()
{
    int const length = m_text.size();
    if (m_position >= length)
        return Token(endToken, QString());

    if (m_text.at(m_position) != QLatin1Char('<')) {
        // The current character is known not to be "<", so the search starts one further.
        int end = m_text.indexOf(QLatin1Char('<'), m_position + 1);
        if (end < 0)
            end = length;
        QString const run = m_text.mid(m_position, end - m_position);
        m_position = end;
        return Token(textToken, unescaped(run));
    }

    int const tagEnd = m_text.indexOf(QLatin1Char('>'), m_position + 1);
    if (tagEnd < 0)
        return getFailToken();
    QString const tag = m_text.mid(m_position, tagEnd - m_position + 1);
    Token const token = getToken(tag);
    switch (token.first) {
    // For a smile or link the tag only tells the kind: m_position still stands on its "<", and
    // elementToken takes the element from there.
    case smileToken:
        return elementToken(smileToken, closeSmileTag);
    case linkToken:
        return elementToken(linkToken, closeLinkTag);
    case otherTagToken:
    default:
        m_position = tagEnd + 1;
        return token;
    }
}

ConvertorGramaParser::Token ConvertorGramaParser::elementToken(TokenType a_type, QString const& a_closeTag)
{
    int const close = m_text.indexOf(a_closeTag, m_position + kCloseSearchOffset);
    if (close < 0)
        return getFailToken();
    int const end = close + a_closeTag.size();
    Token const token(a_type, m_text.mid(m_position, end - m_position));
    m_position = end;
    return token;
}

ConvertorGramaParser::Token ConvertorGramaParser::getFailToken()
{
    Token const token(textToken, m_text.mid(m_position));
    // Moving to the end makes the next call return endToken, so a broken tag cannot stall the
    // caller's loop.
    m_position = m_text.size();
    return token;
}

} // namespace textconvertor
