#pragma once

#include <QString>

namespace textconvertor {

// The index of a_needle from a_start, or the text's length when there is none.
int findInString(QString const& a_text, QString const& a_needle, int a_start);

// Blanks and "<tab>" replaced by the texts for outside and inside code spans.
QString _replaceTagAndSpace(QString const& a_text, QString const& a_spaceOutside, QString const& a_spaceInside,
    QString const& a_tabOutside, QString const& a_tabInside);

// The internal text rebuilt from its tokens, so that only the format's own
// tags remain: other tags are dropped, every text run and attribute is
// escaped, a link that is no address becomes text.
QString sanitizedInternal(QString const& a_internal);

// Every element from a_open through the next a_close, the closing tag searched
// from a_closeSearch behind the opening one, replaced by a_replace(element).
template <class Replace>
QString replaceElements(
    QString const& a_text, QString const& a_open, QString const& a_close, int a_closeSearch, Replace a_replace)
{
    QString result;
    result.reserve(a_text.size());
    int done = 0;
    for (int at = a_text.indexOf(a_open); at >= 0; at = a_text.indexOf(a_open, done)) {
        int const close = a_text.indexOf(a_close, at + a_closeSearch);
        if (close < 0)
            break;
        int const end = close + a_close.size();
        result += a_text.midRef(done, at - done);
        result += a_replace(a_text.mid(at, end - at));
        done = end;
    }
    result += a_text.midRef(done);
    return result;
}

} // namespace textconvertor
