#include <zyl/controls/workarea.h>

#include <QGuiApplication>
#include <QScreen>

namespace NControls {

namespace {

std::optional<QRect>& fixedArea()
{
    static std::optional<QRect> area;
    return area;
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

} // namespace NControls
