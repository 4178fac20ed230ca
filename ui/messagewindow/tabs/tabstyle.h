#pragma once

#include <QPixmap>
#include <QStyleOptionTab>

class QWidget;

// The application style's branches of the tab bar, chosen by the style's
// object name, which is its factory key.
enum class ETabStyle
{
    Aqua,
    Plastique,
    Cleanlooks,
    WindowsXp,
    WindowsVista,
    Other,
};

ETabStyle currentTabStyle();

// A tab of the width as the application style draws it, current or not.
QPixmap paintTab(QWidget* a_widget, int a_width, QStyleOptionTab::TabPosition a_position, bool a_current);

// The tab-widget frame of the information strip for a bar of the width.
QPixmap paintStripFrame(QWidget* a_bar, int a_width);
// How far the strip's frame stands from the lowest tab line's foot.
int stripFrameOffset();
