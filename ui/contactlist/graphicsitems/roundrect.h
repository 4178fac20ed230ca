#pragma once

#include <QPainterPath>

namespace NContactList {

// The rounded outline of the rectangle (x, y, w, h) with corner radius r,
// drawn inside it for a pen of the given width: the selection mark, the
// background plate, the avatar frame and the account header share it.
QPainterPath constructSelectRoundRect(int a_x, int a_y, int a_w, int a_h, int a_r, int a_pen);
// The same outline, shared between all who ask for the same one: thousands
// of entries of one size then hold one path. GUI thread only.
QPainterPath cachedSelectRoundRect(int a_x, int a_y, int a_w, int a_h, int a_r, int a_pen);

} // namespace NContactList
