#pragma once

#include <QFont>
#include <QString>

// The text shortened to less than the width in the font, with a trailing
// "..."; the empty text when not even "..." fits. Every answer is cached for
// the life of the program. GUI thread only.
QString zylTruncateString(QString const& a_text, QFont const& a_font, int a_width);
