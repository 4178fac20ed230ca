#include "roundrect.h"

#include <QRectF>

namespace NContactList {

QPainterPath constructSelectRoundRect(int a_x, int a_y, int a_w, int a_h, int a_r, int a_pen)
{
    int const a = a_pen / 2;
    int const b = (a_pen - 1) / 2;
    int const d = 2 * a_r;
    QPainterPath path;
    path.moveTo(a_x + a, a_y + a_r + a);
    path.arcTo(QRectF(a_x + a, a_y + a, d, d), 180, -90);
    path.lineTo(a_x + a_w - a_r - b, a_y + a);
    path.arcTo(QRectF(a_x + a_w - d - b, a_y + a, d, d), 90, -90);
    path.lineTo(a_x + a_w - b, a_y + a_h - a_r - b);
    path.arcTo(QRectF(a_x + a_w - d - b, a_y + a_h - d - b, d, d), 0, -90);
    path.lineTo(a_x + a_r + a, a_y + a_h - b);
    path.arcTo(QRectF(a_x + a, a_y + a_h - d - b, d, d), 270, -90);
    path.closeSubpath();
    return path;
}

} // namespace NContactList
