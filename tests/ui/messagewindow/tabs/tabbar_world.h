#pragma once

#include "messagewindow/fakes/messagewindow_world.h"
#include <zyl/messagewindow/zyltab.h>

#include <QProxyStyle>
#include <QStyleOptionTabWidgetFrame>

class CTabItem;

// A tab bar of its own, shown offscreen, over the message-window world with
// the contacts "300" to "304" signed on.
class TabBarWorld
{
public:
    TabBarWorld();
    ~TabBarWorld();

    void rename(QString const& a_uin, QString const& a_caption);
    // Runs the bar's move time line to its end, as a finished run leaves it.
    void settle();
    CTabItem* tabOf(QString const& a_uin) const;
    // The point of the view's viewport over the middle of the tab.
    QPoint pointOf(CTabItem* a_tab) const;

    MessageWindowWorld world;
    IFakeConnectionControl& connection;
    CZylTab bar;
};

// Fusion under another style's name; remembers the shape of the last
// tab-widget frame it drew.
class CNamedStyle : public QProxyStyle
{
public:
    explicit CNamedStyle(QString const& a_name);
    void drawPrimitive(QStyle::PrimitiveElement a_element, QStyleOption const* a_option, QPainter* a_painter,
        QWidget const* a_widget) const override;

    mutable QTabBar::Shape frameShape = QTabBar::TriangularNorth;
};

// Sets the application style for the scope and puts Fusion back after it.
class ScopedStyle
{
public:
    explicit ScopedStyle(QStyle* a_style);
    ~ScopedStyle();
};
