/*
 * Checks that nothing of the tab bar is cut off or overlaps as the chat window changes size. One
 * helper gives the whole rectangle of a graphics item in window coordinates, the other the part
 * inside the view's viewport, and the two are equal when the item is fully shown. One window goes
 * through all the cases in turn, so each size starts from the layout the one before it left.
 */
#include "messagewindow/fakes/messagewindow_world.h"
#include "tabitem.h"
#include <zyl/messagewindow/zyltab.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/protocolproperties.h>

#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QTimeLine>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// What the item and its children draw, in the window.
QRect wholeInWindow(CZylTab* a_bar, QGraphicsItem const* a_item)
{
    QGraphicsView* const view = a_bar->view();
    // An item's own bounding rectangle leaves out its children, so the two are united before
    // mapping.
    QRectF const drawn = a_item->mapRectToScene(a_item->boundingRect() | a_item->childrenBoundingRect());
    return view->mapFromScene(drawn).boundingRect().translated(view->viewport()->mapTo(a_bar->window(), QPoint(0, 0)));
}

// What of it the bar's view shows.
QRect shownInWindow(CZylTab* a_bar, QGraphicsItem const* a_item)
{
    QGraphicsView* const view = a_bar->view();
    // An item wholly outside the viewport gives an empty rectangle here, which cannot equal its
    // real one.
    return wholeInWindow(a_bar, a_item)
        & QRect(view->viewport()->mapTo(a_bar->window(), QPoint(0, 0)), view->viewport()->size());
}

// A chat window as it first opens, and after the user widened and
// narrowed it: the tabs stand in their own row above the header, whose
// caption and status line are shown whole.
TEST(TabBarHeader, TheTabsStandAboveTheWholeHeader)
{
    MessageWindowWorld world;
    IFakeConnectionControl& connection = world.signOn({ QStringLiteral("300"), QStringLiteral("301") });
    // The caption and status text are set before the chat opens, so both header lines have
    // something to measure.
    connection.account()->onContactUpdated(QStringLiteral("300"),
        { { PROPERTIES::Caption, QStringLiteral("Echo") },
            { PROPERTIES::StatusText, QStringLiteral("I answer every message") } },
        0);
    settleEvents();
    CMessageWindowPlugin& plugin = world.window();
    QWidget* const window = plugin.window();
    CZylTab* const bar = plugin.tabBar();
    auto* const moves = bar->findChild<QTimeLine*>(QStringLiteral("moveTimeLine"));
    plugin.openMessageWindow(world.zylContact("300"));

    struct Case
    {
        char const* what;
        QSize size;
        bool secondChat;
    };
    for (Case const& step : { Case { "as opened", window->size(), false }, Case { "wide", QSize(900, 500), false },
             Case { "narrow", QSize(420, 400), false }, Case { "two chats", QSize(640, 480), true } }) {
        SCOPED_TRACE(step.what);
        if (step.secondChat)
            plugin.openMessageWindow(world.zylContact("301"));
        window->resize(step.size);
        settleEvents();
        QCoreApplication::processEvents();
        // The tabs slide to their places, so the animation is moved to its end; measured on the
        // way, they could seem to overlap.
        moves->setCurrentTime(moves->duration());
        QCoreApplication::processEvents();

        QRect const header = wholeInWindow(bar, bar->captionLine()) | wholeInWindow(bar, bar->statusLine());
        EXPECT_EQ(shownInWindow(bar, bar->captionLine()), wholeInWindow(bar, bar->captionLine()));
        EXPECT_EQ(shownInWindow(bar, bar->statusLine()), wholeInWindow(bar, bar->statusLine()));
        for (int i = 0; i < bar->count(); ++i) {
            QRect const tab = wholeInWindow(bar, bar->tab(i));
            EXPECT_EQ(shownInWindow(bar, bar->tab(i)), tab) << i;
            // A QRect's bottom is its last row: a tab from 0 that is 27 high ends at 26, above a
            // header that starts at 27.
            EXPECT_LE(tab.bottom(), header.top()) << i;
        }
    }
}

} // namespace
