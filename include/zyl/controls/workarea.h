#pragma once

#include <QRect>

#include <optional>

namespace NControls {

// The desktop's work area: the primary screen's available geometry, unless
// a test has set another rectangle.
QRect workArea();

// Tests fix the work area, since the offscreen screen is always 800 x 600;
// no value gives the screen's again.
void setWorkArea(std::optional<QRect> a_area);

} // namespace NControls
