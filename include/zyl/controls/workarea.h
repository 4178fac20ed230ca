#pragma once

#include <QRect>

class QWidget;

#include <optional>

namespace NControls {

// The desktop's work area: the primary screen's available geometry, unless
// a test has set another rectangle.
QRect workArea();

// Tests fix the work area, since the offscreen screen is always 800 x 600;
// no value gives the screen's again.
void setWorkArea(std::optional<QRect> a_area);

// Moves a window over the centre of the window that holds a_anchor, its
// whole frame kept inside the work area.
void placeOver(QWidget* a_window, QWidget const* a_anchor);

} // namespace NControls
