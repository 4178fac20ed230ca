/*
 * Computes from the tab widths, without touching a widget, how wide the bar must be and where each
 * tab goes. layoutTabs fills the lines from left to right in one pass, then corrects the last tab
 * and raises the current one.
 */
#include "tablayout.h"

#include "tabgeometry.h"

#include <algorithm>

using namespace NTabGeometry;

int tabBarMinimumWidth(QVector<int> const& a_widths)
{
    int const widest = a_widths.isEmpty() ? 0 : *std::max_element(a_widths.begin(), a_widths.end());
    // 67 is the picture's room plus 1, so a lone widest tab stays clear of the picture: width 240
    // gives a bar of 307, and 240 is below 307 - 66 = 241.
    return widest > kWidestTabWithinMinimum ? widest + kWidthBeyondWidestTab : kMinimumWidth;
}

STabLayout layoutTabs(QVector<int> const& a_widths, int a_barWidth, int a_current)
{
    STabLayout layout;
    int const count = a_widths.size();
    layout.places.resize(count);
    int x = 0;
    int line = 0;
    for (int i = 0; i < count; ++i) {
        STabPlace& place = layout.places[i];
        if (i > 0 && x + a_widths.at(i) > a_barWidth) {
            ++line;
            layout.places[i - 1].position = QStyleOptionTab::End;
            x = 0;
        }
        place.position = x != 0 ? QStyleOptionTab::Middle : QStyleOptionTab::Beginning;
        place.z = 2 * line;
        place.line = line;
        place.x = x;
        x += a_widths.at(i);
    }
    // The last tab alone moves down when its line reaches the picture's room: 100, 100 and 50 in a
    // bar of 300 reach 250, past 234.
    if (count > 0 && x >= a_barWidth - kPictureRoom) {
        ++line;
        STabPlace& last = layout.places[count - 1];
        last.line = line;
        last.x = 0;
        last.z = 2 * line;
        if (count >= 2)
            layout.places[count - 2].position = QStyleOptionTab::End;
    }
    if (count > 0) {
        bool const sharesLine = count >= 2 && layout.places.at(count - 2).line == layout.places.at(count - 1).line;
        layout.places[count - 1].position = sharesLine ? QStyleOptionTab::End : QStyleOptionTab::OnlyOneTab;
    }
    layout.lines = line + 1;
    // Line n has the value 2n, so 2 * lines + 1 lies above every line.
    if (a_current >= 0 && a_current < count)
        layout.places[a_current].z = 2 * layout.lines + 1;
    return layout;
}
