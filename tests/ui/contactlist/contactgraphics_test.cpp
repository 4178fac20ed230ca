/*
 * Checks how a contact's entry in the list is drawn and how it answers clicks, drops and status
 * changes. A test adds contacts to the fake world, has build() make the model over it, and then
 * reads positions, sizes, colours and signals from the entry's graphics item. Animations are
 * jumped to their end before geometry is compared, so the numbers are those at rest. Later changes
 * to the model or the contacts show up in the items after another settle(). Input comes either as
 * a direct call of an item's slot or as real events sent to a view's viewport.
 */
#include "ui/contactlist/fakes/friends_list_test.h"

#include "graphicsitems/contactgraphicsitem.h"
#include "graphicsitems/zylcontactgraphicsitem.h"
#include "graphicsitems/zylgraphicssimpletextitem.h"
#include "graphicsitems/zylgraphicstextitem.h"
#include "items/groupitem.h"
#include "items/zylcontactitem.h"
#include "model.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGraphicsRectItem>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QTimeLine>
#include <QUrl>

namespace {

using NContactList::CContactGraphicsItem;
using NContactList::CModel;
using NContactList::CZylContactGraphicsItem;
using NContactList::CZylContactItem;

class ContactGraphicsTest : public FriendsListTest
{
protected:
    // The model over the world, groups shown and open, laid out at rest.
    void build()
    {
        model = world.makeGroupsModel(friends);
        settle();
    }

    // Brings the list to rest without waiting for timers. The order matters: queued signals can
    // change what the pass has to lay out, and the pass can start moves that the last step then
    // ends.
    void settle()
    {
        CContactListWorld::processQueuedSignals();
        model->runDeferredPass();
        model->timeLine()->setCurrentTime(model->timeLine()->duration());
    }

    // The contact must already have its entry in the model, so this is called after build(); the
    // result of the cast is used unchecked.
    CZylContactGraphicsItem* graphicsOf(CListZylContact* a_zylContact) const
    {
        return qobject_cast<CZylContactItem*>(model->item(Ptr<IZylContact>(a_zylContact)))->zylContactGraphicsItem();
    }

    // Hands the slot a left-button press directly, so no view, hit test or release takes part.
    static void click(
        CZylContactGraphicsItem* a_item, void (CZylContactGraphicsItem::*a_slot)(QGraphicsSceneMouseEvent*))
    {
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(Qt::LeftButton);
        (a_item->*a_slot)(&press);
    }

    // Declared in the derived fixture, so it is destroyed before the inherited world it was made
    // over.
    std::unique_ptr<CModel> model;
};

TEST_F(ContactGraphicsTest, TheFullAndTheBriefFormPlaceStatusBarAndCaption)
{
    CListZylContact* const ivan = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends });
    build();
    CZylContactGraphicsItem* const item = graphicsOf(ivan);
    struct Form
    {
        // In the full form the bar covers x 45 to 50 and y 7 to 42 of a 48 pixel row, and the
        // caption starts at 56. In the brief form it covers x 21 to 24 and y 2 to 16 of 18 pixels,
        // with the caption at 31. The weights 75 and 50 are QFont's Bold and Normal.
        NContactList::EViewType view;
        int height;
        QPointF bar;
        QRectF barRect;
        QPointF caption;
        int weight;
    };
    for (Form const& form : { Form { NContactList::FullView, 48, { 45, 7 }, { 0, 0, 5, 35 }, { 56, 8 }, 75 },
             Form { NContactList::BriefView, 18, { 21, 2 }, { 0, 0, 3, 14 }, { 31, 1 }, 50 } }) {
        model->setViewType(form.view);
        settle();
        // The entry has a time line of its own, which settle() does not touch; it ends only the
        // model's.
        item->timeLine()->setCurrentTime(item->timeLine()->duration());
        EXPECT_EQ(item->totalHeight(), form.height) << form.view;
        EXPECT_EQ(item->boundingRect().height(), form.height) << form.view;
        EXPECT_EQ(item->statusItem()->pos(), form.bar) << form.view;
        EXPECT_EQ(item->statusItem()->rect(), form.barRect) << form.view;
        EXPECT_EQ(item->captionItem()->pos(), form.caption) << form.view;
        EXPECT_EQ(item->captionItem()->font().weight(), form.weight) << form.view;
        // The expected height is measured with the same font settings instead of a fixed number,
        // since it depends on the fonts of the machine.
        QFont font = QApplication::font();
        font.setPixelSize(11);
        font.setWeight(form.weight);
        EXPECT_EQ(item->captionItem()->boundingRect().height(), QFontMetrics(font).boundingRect("123").height());
        // The caption takes all the room from its left edge to the right end of the entry.
        EXPECT_EQ(item->captionItem()->boundingRect().width(), item->boundingRect().width() - form.caption.x());
        EXPECT_EQ(item->avatarItem()->isVisible(), form.view == NContactList::FullView) << form.view;
    }
}

TEST_F(ContactGraphicsTest, AnOpenEntryGrowsByEachProtocolContactAndItsMergeLink)
{
    CListZylContact* const ivan
        = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends }, { "1001", "1002", "1003" });
    build();
    CZylContactGraphicsItem* const item = graphicsOf(ivan);
    model->setExpanded(model->item(Ptr<IZylContact>(ivan)), true);
    settle();

    ASSERT_EQ(item->contacts().size(), 3);
    int const h = QFontMetrics(QApplication::font()).height();
    EXPECT_EQ(item->contacts().first()->itemMaximumHeight(), h);
    ASSERT_TRUE(item->mergeWithItem());
    EXPECT_EQ(item->mergeWithItem()->toPlainText(), QStringLiteral("Объединить с ..."));
    // With a font height of 15, for example, the rows lie 18 apart at y 48, 66 and 84, the link
    // starts at 48 + 54 + 4 = 106, and the total is 106 plus the link's own height.
    EXPECT_EQ(item->totalHeight(), 48 + (h + 3) * 3 + 4 + int(item->mergeWithItem()->boundingRect().height()));
    EXPECT_EQ(item->boundingRect().height(), item->totalHeight());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(item->contacts().at(i)->pos(), QPointF(4, 48 + i * (h + 3))) << i;
        EXPECT_TRUE(item->contacts().at(i)->isVisible()) << i;
    }
    EXPECT_EQ(item->mergeWithItem()->pos(), QPointF(4, 48 + (h + 3) * 3 + 4));
}

TEST_F(ContactGraphicsTest, TheDetachLinkIsGreyAndInertWithOneProtocolContactAndBlueWithTwo)
{
    CListZylContact* const ivan
        = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends }, { "1001" });
    build();
    QGraphicsView view(&world.scene);
    view.resize(300, 400);
    view.show();
    model->setExpanded(model->item(Ptr<IZylContact>(ivan)), true);
    settle();
    CZylContactGraphicsItem* const item = graphicsOf(ivan);
    CContactGraphicsItem* const first = item->contacts().first();
    QSignalSpy detached(first, &CContactGraphicsItem::detachPressed);
    // The place is worked out anew for each click, because a layout in between may move the link.
    // The point lies 3 pixels inside the link's top left corner.
    auto const linkOnScreen = [&view](CContactGraphicsItem* a_contact) {
        return view.mapFromScene(a_contact->detachItem()->mapToScene(QPointF(3, 3)));
    };
    EXPECT_EQ(first->detachItem()->text(), QStringLiteral("отделить"));
    EXPECT_EQ(first->detachItem()->brush().color(), QColor(100, 100, 100));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, linkOnScreen(first));
    EXPECT_EQ(detached.count(), 0);

    // The second contact is wired by hand in both directions, and the model learns of it only
    // through childrenChanged().
    auto const second = _new_ptr(new CListContact);
    second->m_uin = QStringLiteral("1002");
    second->m_zylContact = ivan;
    ivan->m_contacts.append(second.get());
    CContactListWorld::childrenChanged(ivan);
    settle();
    ASSERT_EQ(item->contacts().size(), 2);
    // This is the graphics item from before the change, so the colour must be updated on an
    // existing row, not just chosen when a row is built.
    EXPECT_EQ(first->detachItem()->brush().color(), QColor(0, 0, 255));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, linkOnScreen(first));
    EXPECT_EQ(detached.count(), 1);
    // The contact is a local of this test while the model and the world outlive it, so it is
    // unlinked and the model told before it goes.
    ivan->m_contacts.removeAll(second.get());
    CContactListWorld::childrenChanged(ivan);
    settle();
}

TEST_F(ContactGraphicsTest, CollapsingWhileMergingFinishesTheMergeOnceAndRemovesBothLinks)
{
    CListZylContact* const ivan
        = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends }, { "1001" });
    build();
    CZylContactGraphicsItem* const item = graphicsOf(ivan);
    model->setExpanded(model->item(Ptr<IZylContact>(ivan)), true);
    QSignalSpy started(item, &CZylContactGraphicsItem::mergeStarted);
    QSignalSpy finished(item, &CZylContactGraphicsItem::mergeFinished);

    // Starting the merge swaps the links: the one that offers it goes and the one that ends it
    // appears.
    click(item, &CZylContactGraphicsItem::onMergedClick);
    EXPECT_EQ(started.count(), 1);
    EXPECT_TRUE(item->isMerging());
    EXPECT_FALSE(item->mergeWithItem());
    ASSERT_TRUE(item->finishMergeWithItem());
    EXPECT_EQ(item->finishMergeWithItem()->toPlainText(), QStringLiteral("Закончить"));

    item->setExpanded(true);
    EXPECT_TRUE(item->isMerging()) << "opening an open entry changes nothing, also while it merges";
    EXPECT_TRUE(item->finishMergeWithItem());

    // The second call meets an entry already closed and must not emit mergeFinished again, hence
    // the count of one.
    item->setExpanded(false);
    item->setExpanded(false);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(item->isMerging());
    EXPECT_FALSE(item->mergeWithItem());
    EXPECT_FALSE(item->finishMergeWithItem());
}

TEST_F(ContactGraphicsTest, DroppingLocalFilesSendsThemAndOtherDropsSendNothing)
{
    CListZylContact* const ivan = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends });
    build();
    QGraphicsView view(&world.scene);
    view.resize(300, 400);
    view.show();
    settle();
    CZylContactGraphicsItem* const item = graphicsOf(ivan);
    QPoint const target = view.mapFromScene(item->mapToScene(QPointF(100, 20)));
    // The whole sequence is needed: the scene picks the item under the cursor during the move and
    // delivers the drop to that item.
    auto const drop = [&](QList<QUrl> const& a_urls) {
        QMimeData data;
        data.setUrls(a_urls);
        QDragEnterEvent enter(target, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view.viewport(), &enter);
        QDragMoveEvent move(target, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view.viewport(), &move);
        QDropEvent dropped(target, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(view.viewport(), &dropped);
    };

    // The remote address goes first, while nothing has been sent yet, so the single record
    // expected below can come only from the second drop.
    drop({ QUrl(QStringLiteral("http://example.org/a.txt")) });
    EXPECT_TRUE(world.gui->sentFiles.isEmpty());

    drop({ QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")), QUrl::fromLocalFile(QStringLiteral("/tmp/b c.png")) });
    // Both files go out in one call, as plain local paths in the order they were dropped.
    ASSERT_EQ(world.gui->sentFiles.size(), 1);
    EXPECT_EQ(world.gui->sentFiles.first().first, Ptr<IZylContact>(ivan));
    EXPECT_EQ(world.gui->sentFiles.first().second, QStringList({ "/tmp/a.txt", "/tmp/b c.png" }));
}

TEST_F(ContactGraphicsTest, AStatusColourFillsTheBarFromThatColourToWhiteAndShakesIt)
{
    CListZylContact* const ivan = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Offline, { friends });
    build();
    CZylContactGraphicsItem* const item = graphicsOf(ivan);
    ASSERT_TRUE(item->isVisible());
    item->setStatusColor(QColor(126, 202, 90), QStringLiteral("В сети"));
    EXPECT_EQ(item->statusItem()->pen().color(), QColor(126, 202, 90));
    EXPECT_EQ(item->statusItem()->toolTip(), QStringLiteral("В сети"));
    QGradient const* const gradient = item->statusItem()->brush().gradient();
    ASSERT_TRUE(gradient);
    EXPECT_EQ(gradient->stops().first().second, QColor(126, 202, 90));
    EXPECT_EQ(gradient->stops().last().second, QColor(Qt::white));
    // The shake is left to run in real time here: the check turns the event loop until it stops,
    // and the bar must then be back at its resting place in the full form.
    EXPECT_EQ(item->timeLine()->state(), QTimeLine::Running);
    QTRY_COMPARE(item->timeLine()->state(), QTimeLine::NotRunning);
    EXPECT_EQ(item->statusItem()->pos(), QPointF(45, 7));
}

} // namespace
