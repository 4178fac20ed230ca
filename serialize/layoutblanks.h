#pragma once

#include <QString>

#include <algorithm>

namespace NSerialize {

// The blanks between the start tag of an element without a text and its
// first child, as the writers indent: a line break and spaces (tabs in a
// file edited by hand). Any other blanks there are the element's text,
// which the writers put before the first child.
inline bool isLayoutBlanks(QString const& a_blanks)
{
    return a_blanks.startsWith(QLatin1Char('\n'))
        && std::all_of(a_blanks.begin() + 1, a_blanks.end(),
            [](QChar a_char) { return a_char == QLatin1Char(' ') || a_char == QLatin1Char('\t'); });
}

} // namespace NSerialize
