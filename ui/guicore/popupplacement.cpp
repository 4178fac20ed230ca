/*
 * Works out a pop-up's top left corner by trying one side of the window, then the other, then its
 * centre.
 */
#include "popupplacement.h"

#include <algorithm>

QPoint placedClearOf(QRect const& a_popup, QRect const& a_window, QRect const& a_area)
{
    if (!a_popup.intersects(a_window))
        return a_popup.topLeft();
    int const left = a_window.left() - a_popup.width();
    if (left >= a_area.left())
        return { left, a_popup.top() };
    // QRect::right() is the last column inside: a window ending at 299 puts the pop-up at 300, and
    // a width of 200 ends at 499.
    int const right = a_window.right() + 1;
    if (right + a_popup.width() - 1 <= a_area.right())
        return { right, a_popup.top() };
    return a_window.center() - QPoint(a_popup.width() / 2, a_popup.height() / 2);
}

QPoint placedBeside(QRect const& a_popup, QRect const& a_window, QRect const& a_area)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires, when the pop-up is taller than the area.
    int const top
        = std::clamp(a_window.top(), a_area.top(), std::max(a_area.top(), a_area.bottom() + 1 - a_popup.height()));
    int const right = a_window.right() + 1;
    if (right + a_popup.width() - 1 <= a_area.right())
        return { right, top };
    int const left = a_window.left() - a_popup.width();
    if (left >= a_area.left())
        return { left, top };
    return a_window.center() - QPoint(a_popup.width() / 2, a_popup.height() / 2);
}
