#pragma once

#include <QStyleOptionTab>
#include <QVector>

// Where one tab goes: its line (0 = top), its left edge on that line, its
// position within the line and its stacking value.
struct STabPlace
{
    int line = 0;
    int x = 0;
    QStyleOptionTab::TabPosition position = QStyleOptionTab::Beginning;
    int z = 0;
};

struct STabLayout
{
    QVector<STabPlace> places;
    int lines = 1;
};

// The bar's minimum width for tabs of these widths.
int tabBarMinimumWidth(QVector<int> const& a_widths);

// Breaks tabs of these widths, in order, into lines of a bar of the width,
// keeping the picture's room free on the lowest line; the current tab is
// drawn above all others.
STabLayout layoutTabs(QVector<int> const& a_widths, int a_barWidth, int a_current);
