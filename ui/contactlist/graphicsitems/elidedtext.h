#pragma once

#include <QFont>
#include <QString>

namespace NContactList {

// What a text item shows of a text in a width, and its tool tip: the full
// text when it had to be cut, else nothing.
struct ElidedText
{
    QString shown;
    QString toolTip;
};

ElidedText elideText(QString const& a_text, QFont const& a_font, qreal a_width);

} // namespace NContactList
