#include "ui/contactlist/fakes/window_world.h"

#include "contactlistwidget.h"
#include "graphicsitems/contactlistgraphicsitem.h"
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
        for (CListGroup* const group : { friends, work })
            model().setExpanded(model().item(Ptr<IZylContactGroup>(group)), true);
        settle();
        view()->setFocus();
    }
    void settle()
    {
        CContactListWorld::processQueuedSignals();
        model().runDeferredPass();
        QTRY_COMPARE(model().timeLine()->state(), QTimeLine::NotRunning);
    }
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
    QRectF sight() { return view()->mapToScene(view()->viewport()->rect()).boundingRect(); }
    void press(Qt::Key a_key) { QTest::keyClick(view(), a_key); }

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
    EXPECT_TRUE(sight().contains(tallGraphics->sceneBoundingRect().topLeft()));

    model().setExpanded(tallEntry, false);
    model().deferredArrange();
    window().resize(211, 160);
    settle();
    qreal const entry = tallGraphics->boundingRect().height();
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

} // namespace
