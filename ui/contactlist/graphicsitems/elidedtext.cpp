/*
 * Fits a text to a width and gives the full text as tool tip when the two differ.
 */
#include "elidedtext.h"

#include <zyl/controls/plaintooltip.h>
#include <zyl/controls/truncatestring.h>

namespace NContactList {

ElidedText elideText(QString const& a_text, QFont const& a_font, qreal a_width)
{
    QString const shown = zylTruncateString(a_text, a_font, int(a_width));
    return { shown, shown == a_text ? QString() : zylPlainToolTip(a_text) };
}

} // namespace NContactList
