/*
 * Drives a contact list window with key and mouse events and checks which row is selected and
 * which part of the scene the view shows. The fixture fills two groups; open() shows the window,
 * expands the groups and calls settle(), which brings signals, layout and animation to rest so
 * that positions can be compared. press() then sends keys to the view, while selected(),
 * selectedGraphics() and sight() read back the outcome. Two tests do without open(), since they
 * need the list while it is still being built.
 */
#include "ui/contactlist/fakes/window_world.h"

#include "contactlistwidget.h"
#include "graphicsitems/contactlistgraphicsitem.h"
#include "grouppass.h"
#include "items/item.h"
#include "model.h"
#include <weftline/application/time_seam.h>

#include <QGraphicsView>
#include <QScrollBar>
#include <QTest>
#include <QTimeLine>

#include <gtest/gtest.h>

namespace {

using NContactList::CItem;
using NContactList::CModel;

class PageKeysTest : public testing::Test
{
protected:
    PageKeysTest()
    {
        friends = world.addGroup(QStringLiteral("Друзья"));
        work = world.addGroup(QStringLiteral("Работа"));
        for (int i = 0; i < 30; ++i)
            world.addZylContact(
                QStringLiteral("Коллега %1").arg(i, 2, 10, QLatin1Char('0')), ContactStatus::Online, { work });
    }
    CContactListWidget& window() { return world.window(); }
    CModel& model() { return *window().model(); }
    QGraphicsView* view() { return window().view(); }
    void open(int a_height)
    {
        window().resize(211, a_height);
        window().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
        model().setGroupsVisible(1);
        // Expanding works on items, so the groups must already be in the tree when they are looked
        // up here.
        for (CListGroup* const group : { friends, work })
            model().setExpanded(model().item(Ptr<IZylContactGroup>(group)), true);
        settle();
        view()->setFocus();
    }
    // Queued signals come first because they may change the tree that the deferred pass lays out;
    // the wait comes last because that pass may start rows moving, and their places are not final
    // until they stop.
    void settle()
    {
        CContactListWorld::processQueuedSignals();
        model().runDeferredPass();
        QTRY_COMPARE(model().timeLine()->state(), QTimeLine::NotRunning);
    }
    // A count other than one comes back as text such as "0 selected", so a failed comparison with
    // a caption tells how many were selected instead.
    QString selected()
    {
        QList<Ptr<ISmartObject>> const selection = model().selection();
        if (selection.size() != 1)
            return QStringLiteral("%1 selected").arg(selection.size());
        return dyn_cast<IContactListItem>(selection.first())->caption();
    }
    QGraphicsItem* selectedGraphics()
    {
        QList<QGraphicsItem*> const chosen = view()->scene()->selectedItems();
        return chosen.size() == 1 ? chosen.first() : nullptr;
    }
    // The viewport's rectangle in scene coordinates, so it can be compared directly with an item's
    // sceneBoundingRect().
    QRectF sight() { return view()->mapToScene(view()->viewport()->rect()).boundingRect(); }
    void press(Qt::Key a_key) { QTest::keyClick(view(), a_key); }

    // Declared before world, so the time scale holds while the window is built and until it has
    // been destroyed.
    timeSeam::CScopedScale m_scale { 0.05 };
    CWindowWorld world;
    CListGroup* friends = nullptr;
    CListGroup* work = nullptr;
};

// A page lands on a row taller than the view (a contact opened on its
// twenty protocol contacts): the view shows the row from its top, where its
// name is, as a list view does; and in a view too low for a row and the
// keys' margin, the row reached stays whole in sight.
TEST_F(PageKeysTest, TheViewShowsTheRowAPageReachesFromItsTop)
{
    QStringList uins;
    for (int i = 0; i < 20; ++i)
        uins.append(QString::number(1000 + i));
    CListZylContact* const tall
        = world.addZylContact(QStringLiteral("Большой"), ContactStatus::Online, { friends }, uins);
    open(300);
    CItem* const tallEntry = model().item(Ptr<IZylContact>(tall));
    model().setExpanded(tallEntry, true);
    model().deferredArrange();
    settle();
    QGraphicsItem* const tallGraphics = tallEntry->graphicsItem();
    // A row that fitted the view could be shown whole at another place in it, and the check of its
    // top edge below would prove nothing.
    ASSERT_GT(tallGraphics->boundingRect().height(), view()->viewport()->height());

    press(Qt::Key_Home);
    press(Qt::Key_PageDown);
    ASSERT_EQ(selected(), QStringLiteral("Большой"));
    EXPECT_EQ(sight().top(), tallGraphics->sceneBoundingRect().top()) << "the row's top in sight";
    press(Qt::Key_PageDown);
    EXPECT_EQ(selected(), QStringLiteral("Работа")) << "the next row";
    EXPECT_TRUE(sight().contains(selectedGraphics()->sceneBoundingRect()));
    press(Qt::Key_PageUp);
    EXPECT_EQ(selected(), QStringLiteral("Большой"));
    // The row is taller than the view and cannot be contained whole, so its top left corner stands
    // for it.
    EXPECT_TRUE(sight().contains(tallGraphics->sceneBoundingRect().topLeft()));

    model().setExpanded(tallEntry, false);
    model().deferredArrange();
    window().resize(211, 160);
    settle();
    qreal const entry = tallGraphics->boundingRect().height();
    // The row with 50 above and 50 below must not fit: a row 70 high would need 170, more than a
    // window 160 high can give.
    ASSERT_LT(view()->viewport()->height(), entry + 2 * 50) << "no room for the margins";
    press(Qt::Key_Home);
    for (int i = 0; i < 6; ++i) {
        press(Qt::Key_PageDown);
        EXPECT_TRUE(sight().contains(selectedGraphics()->sceneBoundingRect())) << selected().toStdString();
    }
    for (int i = 0; i < 6; ++i) {
        press(Qt::Key_PageUp);
        EXPECT_TRUE(sight().contains(selectedGraphics()->sceneBoundingRect())) << selected().toStdString();
    }
}

// Keys and a click that come before the first layout of a list opened on
// more than a slice of contacts go to a list whose entries are still coming:
// they change nothing that breaks, and the list is laid out after them.
TEST_F(PageKeysTest, KeysAndAClickBeforeTheFirstLayoutOfAWholeProfileLeaveItWhole)
{
    // Three slices' worth of contacts keep the group pass from finishing within its first slice;
    // the assertion below confirms that it is still pending.
    for (int i = 0; i < 3 * NContactList::kGroupPassSliceMembers; ++i)
        world.addZylContact(
            QStringLiteral("Друг %1").arg(i, 4, 10, QLatin1Char('0')), ContactStatus::Online, { friends });
    window().resize(211, 300);
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    model().setGroupsVisible(1);
    ASSERT_TRUE(model().isGroupPassPending());
    view()->setFocus();

    for (Qt::Key const key : { Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Down, Qt::Key_End, Qt::Key_Up })
        press(key);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, view()->viewport()->rect().center());
    for (int turn = 0; turn < 8; ++turn)
        QCoreApplication::sendPostedEvents();
    press(Qt::Key_PageDown);
    QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    // The turn limit keeps a pass that never ends from hanging the test; the check after the loop
    // fails instead.
    for (int turn = 0; turn < 64 && model().isGroupPassPending(); ++turn)
        QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(model().isGroupPassPending());
    EXPECT_TRUE(model().isDeferredPassPending()) << "the list is laid out";
    settle();

    // One item per contact: the early input neither dropped a slice nor registered one twice.
    EXPECT_EQ(
        model().item(Ptr<IZylContactGroup>(friends))->children().size(), 3 * NContactList::kGroupPassSliceMembers);
    EXPECT_EQ(model().item(Ptr<IZylContactGroup>(work))->children().size(), 30);
    press(Qt::Key_Home);
    press(Qt::Key_Down);
    EXPECT_FALSE(selected().isEmpty());
}

// A window that goes while its list's opening passes run leaves nothing
// running behind it.
TEST_F(PageKeysTest, AWindowClosedDuringTheOpeningPassesGoesCleanly)
{
    for (int i = 0; i < 3 * NContactList::kGroupPassSliceMembers; ++i)
        world.addZylContact(
            QStringLiteral("Друг %1").arg(i, 4, 10, QLatin1Char('0')), ContactStatus::Online, { friends });
    window().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window()));
    model().setGroupsVisible(1);
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(model().isGroupPassPending());
    window().close();
    // Events that the passes have posted are delivered after the close; the test passes by getting
    // through these turns.
    for (int turn = 0; turn < 64; ++turn)
        QCoreApplication::sendPostedEvents();
}

} // namespace
