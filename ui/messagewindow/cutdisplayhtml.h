#pragma once

#include <QString>

// A message's display HTML cut to at most a_characters where it stands
// outside every tag, entity and surrogate pair, with the elements open
// there closed; the HTML itself when it is no longer. Reads the display
// conversion's own output, whose attribute values are escaped.
QString cutDisplayHtml(QString const& a_html, int a_characters);

// The display HTML the page shows of one message: past the page's bound
// cut, with a note that the history holds the whole text.
QString shownMessageHtml(QString const& a_html);
