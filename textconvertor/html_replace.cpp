/*
 * Prepares internal text for being written as HTML. sanitizedInternal rebuilds it token by token,
 * and _replaceTagAndSpace exchanges blanks and tabulators, with different texts inside and outside
 * code blocks. Sanitizing has to come first, because it would drop or escape any markup that the
 * replacement texts bring in.
 */
#include "html_replace.h"

#include "grama_parser.h"
#include "html_escape.h"
#include "link_finder.h"
#include "smile_element.h"
#include "tags.h"
#include "unescape.h"

namespace textconvertor {
namespace {

QString replacedSegment(QString a_segment, QString const& a_space, QString const& a_tab)
{
    // Blanks go first, since a_tab may hold blanks of its own that must not be replaced again.
    if (a_space != QLatin1String(" "))
        a_segment.replace(QLatin1Char(' '), a_space);
    a_segment.replace(tabTag, a_tab);
    return a_segment;
}

QString sanitizedSmile(QString const& a_element)
{
    auto const smile = parseSmileForData(a_element);
    Type const type { smile.first.name, smile.first.variant, QString() };
    return makeZylFormat(type, unescaped(smile.second), unescaped(smile.first.text));
}

QString sanitizedLink(QString const& a_element)
{
    QString const address = a_element.mid(openLinkTagLength, a_element.size() - openLinkTagLength - closeLinkTagLenght);
    // An address can hold no "<", ">" or double quote, so it goes into the tag unescaped.
    if (isLinkAddress(address))
        return linkTag.arg(address);
    return address.toHtmlEscaped();
}

} // namespace

int findInString(QString const& a_text, QString const& a_needle, int a_start)
{
    int const at = a_text.indexOf(a_needle, a_start);
    return at < 0 ? a_text.size() : at;
}

QString _replaceTagAndSpace(QString const& a_text, QString const& a_spaceOutside, QString const& a_spaceInside,
    QString const& a_tabOutside, QString const& a_tabInside)
{
    QString result;
    result.reserve(a_text.size());
    int begin = 0;
    bool inside = false;
    while (begin < a_text.size()) {
        QString const& next = inside ? closeCodeTag : openCodeTag;
        // Only the first search looks at begin itself: a text that starts with a code block gives
        // an empty outer segment and switches to inside. Later searches start one further, so
        // begin grows and the loop ends.
        int const end = begin == 0 && !inside ? findInString(a_text, next, 0) : findInString(a_text, next, begin + 1);
        QString const segment = a_text.mid(begin, end - begin);
        result += inside ? replacedSegment(segment, a_spaceInside, a_tabInside)
                         : replacedSegment(segment, a_spaceOutside, a_tabOutside);
        begin = end;
        inside = !inside;
    }
    return result;
}

QString sanitizedInternal(QString const& a_internal)
{
    using P = ConvertorGramaParser;
    P parser(a_internal);
    QString result;
    result.reserve(a_internal.size());
    for (auto token = parser.getNextToken(); token.first != P::endToken; token = parser.getNextToken()) {
        switch (token.first) {
        case P::textToken:
            // Text runs arrive decoded and are escaped afresh; the remainder behind a broken tag
            // arrives undecoded and is escaped as it stands.
            appendHtmlEscaped(result, QStringRef(&token.second));
            break;
        case P::smileToken:
            result += sanitizedSmile(token.second);
            break;
        case P::linkToken:
            result += sanitizedLink(token.second);
            break;
        case P::otherTagToken:
        case P::endToken:
            break;
        default:
            result += token.second;
        }
    }
    return result;
}

} // namespace textconvertor
