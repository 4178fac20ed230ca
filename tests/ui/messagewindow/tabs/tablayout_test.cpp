/*
 * Checks the tab bar's layout arithmetic through tables of widths and expected results, with no
 * widget involved. One test covers the minimum width; the other feeds widths and the current tab's
 * index to layoutTabs and compares line, x, position and stacking order for each tab.
 */
#include "tablayout.h"

#include <gtest/gtest.h>

namespace {

TEST(TabLayout, TheWidestTabWidensTheBarPast233)
{
    struct Case
    {
        QVector<int> widths;
        int minimum;
    };
    // The widest tab plus 67 counts once it passes 300: 233 gives 300, 234 gives 301, 240 gives
    // 307.
    for (Case const& row :
        { Case { {}, 300 }, Case { { 233 }, 300 }, Case { { 234 }, 301 }, Case { { 100, 240, 233 }, 307 } })
        EXPECT_EQ(tabBarMinimumWidth(row.widths), row.minimum) << row.widths.size();
}

TEST(TabLayout, TabsWrapIntoLinesThatEndWithAnEndTab)
{
    using P = QStyleOptionTab;
    struct Case
    {
        QVector<int> widths;
        int current;
        QVector<int> lines;
        QVector<int> xs;
        QVector<P::TabPosition> positions;
        int lineCount;
    };
    Case const cases[] = {
        { { 120 }, 0, { 0 }, { 0 }, { P::OnlyOneTab }, 1 },
        { { 100, 100, 100 }, 1, { 0, 0, 0 }, { 0, 100, 200 }, { P::Beginning, P::Middle, P::End }, 1 },
        { { 200, 200, 200 }, 2, { 0, 0, 1 }, { 0, 200, 0 }, { P::Beginning, P::End, P::OnlyOneTab }, 2 },
        { { 200, 200, 150, 150 }, 3, { 0, 0, 1, 1 }, { 0, 200, 0, 150 }, { P::Beginning, P::End, P::Beginning, P::End },
            2 },
        // The lowest line keeps the picture's room: its last tab moves down.
        { { 200, 250 }, 1, { 0, 1 }, { 0, 0 }, { P::End, P::OnlyOneTab }, 2 },
    };
    for (Case const& row : cases) {
        STabLayout const layout = layoutTabs(row.widths, 479, row.current);
        ASSERT_EQ(layout.places.size(), row.widths.size());
        EXPECT_EQ(layout.lines, row.lineCount);
        for (int i = 0; i < row.widths.size(); ++i) {
            STabPlace const& place = layout.places.at(i);
            EXPECT_EQ(place.line, row.lines.at(i)) << i;
            EXPECT_EQ(place.x, row.xs.at(i)) << i;
            EXPECT_EQ(place.position, row.positions.at(i)) << i;
            // The current tab tops every line: with two lines it gets 5, the others 0 or 2.
            EXPECT_EQ(place.z, i == row.current ? 2 * row.lineCount + 1 : 2 * place.line) << i;
        }
    }
}

} // namespace
