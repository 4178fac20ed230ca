/*
 * Builds rounded outlines and keeps each one under its six numbers, so that a repeated request
 * gets a copy sharing the stored path's data.
 */
#include "roundrect.h"

#include <QHash>
#include <QRectF>

namespace NContactList {

QPainterPath constructSelectRoundRect(int a_x, int a_y, int a_w, int a_h, int a_r, int a_pen)
{
    // The pen's width is split between the near and far edges: 1 gives 0 and 0, 2 gives 1 and 0, 3
    // gives 1 and 1.
    int const a = a_pen / 2;
    int const b = (a_pen - 1) / 2;
    int const d = 2 * a_r;
    QPainterPath path;
    path.moveTo(a_x + a, a_y + a_r + a);
    // Qt counts angles counter-clockwise from three o'clock, so -90 from 180 runs clockwise from
    // the left edge to the top.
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

QPainterPath cachedSelectRoundRect(int a_x, int a_y, int a_w, int a_h, int a_r, int a_pen)
{
    // Entries come in a few sizes; the cache stays small.
    static QHash<QString, QPainterPath> outlines;
    QString const key = QStringLiteral("%1 %2 %3 %4 %5 %6").arg(a_x).arg(a_y).arg(a_w).arg(a_h).arg(a_r).arg(a_pen);
    auto found = outlines.constFind(key);
    if (found == outlines.constEnd())
        found = outlines.insert(key, constructSelectRoundRect(a_x, a_y, a_w, a_h, a_r, a_pen));
    return *found;
}

} // namespace NContactList
