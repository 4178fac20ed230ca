#include <zyl/controls/workarea.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace NControls {

namespace {

std::optional<QRect>& fixedArea()
{
    static std::optional<QRect> area;
    return area;
}

// The start of a length laid around a centre, moved into [low, high]; one
// longer than the range starts on its low edge.
int fitted(int a_centre, int a_length, int a_low, int a_high)
{
    return qMax(a_low, qMin(a_centre - a_length / 2, a_high + 1 - a_length));
}

} // namespace

QRect workArea()
{
    if (fixedArea())
        return *fixedArea();
    QScreen const* const screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void setWorkArea(std::optional<QRect> a_area)
{
    fixedArea() = a_area;
}

void placeOver(QWidget* a_window, QWidget const* a_anchor)
{
    QRect const area = workArea();
    QPoint const centre = a_anchor->window()->frameGeometry().center();
    QSize const frame = a_window->frameGeometry().size();
    // A top-level move places the frame's corner.
    a_window->move(fitted(centre.x(), frame.width(), area.left(), area.right()),
        fitted(centre.y(), frame.height(), area.top(), area.bottom()));
}

} // namespace NControls
