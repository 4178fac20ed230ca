/*
 * Drives the drawn parts of the contact list: group headers with their caption, editor, pulse and
 * arrow, the text item that cuts captions, and the synchronisation panel. The fixture puts the
 * scene into a shown, active view, so that mouse and key events sent to the viewport reach the
 * header, and the tests then read its state and signals. Animations are checked by setting them to
 * a chosen point or by waiting for their time lines to stop. The simple text item and the panel
 * are tested without a view.
 */
#include "ui/contactlist/fakes/contactlist_world.h"

#include "graphicsitems/groupgraphicsitem.h"
#include "graphicsitems/syncitem.h"
#include "graphicsitems/zylgraphicssimpletextitem.h"
#include "graphicsitems/zylgraphicstextitem.h"
#include "items/groupitem.h"
#include "model.h"

#include <zyl/controls/plaintooltip.h>
#include <zyl/controls/truncatestring.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsItemAnimation>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsSvgItem>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionGraphicsItem>
#include <QTest>
#include <QTimeLine>

namespace {

using NContactList::CGroupGraphicsItem;
using NContactList::CGroupItem;
using NContactList::CItem;
using NContactList::CModel;

// A shown, active view over the fixture's scene, with one group.
class GraphicsItemsTest : public testing::Test
{
protected:
    GraphicsItemsTest()
        : friends(world.addGroup(QStringLiteral("Друзья")))
        , model(world.makeModel())
        , view(&world.scene)
    {
        model->setGroupsVisible(1);
        view.resize(300, 400);
        view.show();
        // Scene items get keyboard focus only in an active window, and the editor test types
        // through the viewport.
        QApplication::setActiveWindow(&view);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&view));
        model->runDeferredPass();
        // Jumps the layout animation to its end, so that tests find the headers in their final
        // places.
        model->timeLine()->setCurrentTime(model->timeLine()->duration());
    }

    // Looks the group up in the model on each call. The cast result is used unchecked, so the
    // group must already have its item there.
    CGroupGraphicsItem* header() const
    {
        return qobject_cast<CGroupItem*>(model->item(Ptr<IZylContactGroup>(friends)))->groupGraphicsItem();
    }

    QPoint onScreen(QGraphicsItem* a_item) const { return view.mapFromScene(a_item->mapToScene(QPointF(40, 9))); }

    // The queued report of the caption editor.
    static void deliver() { CContactListWorld::processQueuedSignals(); }

    // Members are destroyed in reverse order, so the view goes before the scene it shows and the
    // model before the world it was made from.
    CContactListWorld world;
    CListGroup* friends;
    std::unique_ptr<CModel> model;
    QGraphicsView view;
};

TEST_F(GraphicsItemsTest, ACaptionIsCutToItsRectangleWithTheFullTextAsToolTipOnlyWhenCut)
{
    CGroupGraphicsItem* const group = header();
    QString const longCaption = QStringLiteral("Одноклассники и однокурсники");
    group->setBoundingRect(QRectF(0, 0, 90, 18));
    group->setCaption(longCaption);

    qreal const width = 90 - group->arrowItem()->boundingRect().width();
    // The expected text is computed with the item's own font and the width left beside the arrow,
    // so the test does not depend on the machine's font. The next check makes sure a cut really
    // happened.
    EXPECT_EQ(group->captionItem()->text(), zylTruncateString(longCaption, group->captionItem()->font(), int(width)));
    EXPECT_NE(group->captionItem()->text(), longCaption);
    EXPECT_EQ(group->captionItem()->toolTip(), longCaption);

    group->setCaption(QStringLiteral("Мы"));
    EXPECT_EQ(group->captionItem()->text(), QStringLiteral("Мы"));
    EXPECT_TRUE(group->captionItem()->toolTip().isEmpty());
}

// An entry that changes its form changes its caption's font in a rectangle
// of the same size: a name cut for the larger font must show whole.
TEST(SimpleTextItemTest, ATextCutForOneFontIsCutAgainForTheNext)
{
    CZylGraphicsSimpleTextItem item(nullptr);
    QFont small = QApplication::font();
    small.setPixelSize(10);
    QFont large = small;
    large.setPixelSize(30);
    large.setBold(true);
    QString const name = QStringLiteral("Мама");
    // Room for the small font but not for the large one: a name 30 pixels wide at size 10 gets 30
    // * 2 + 20 = 80, while at size 30 it needs about 90, and bold adds to that.
    qreal const room = QFontMetrics(small).horizontalAdvance(name) * 2.0 + 20;
    item.setFont(large);
    item.setBoundingRect(QRectF(0, 0, room, 20));
    item.setText(name);
    ASSERT_NE(item.text(), name);
    // The text is not set again, so the item must cut anew from the full name, not from the
    // shortened one.
    item.setFont(small);
    EXPECT_EQ(item.text(), name);
    EXPECT_TRUE(item.toolTip().isEmpty());
}

TEST_F(GraphicsItemsTest, ACutCaptionThatReadsAsRichTextIsTippedAsText)
{
    CGroupGraphicsItem* const group = header();
    // Qt tool tips render text that looks like HTML as rich text, which would turn this caption
    // into an image tag. The tip must therefore equal the result of zylPlainToolTip().
    QString const caption = QStringLiteral("<img src=\"/dev/zero\"> and a long tail of words");
    group->setBoundingRect(QRectF(0, 0, 90, 18));
    group->setCaption(caption);
    ASSERT_NE(group->captionItem()->text(), caption);
    EXPECT_EQ(group->captionItem()->toolTip(), zylPlainToolTip(caption));
}

TEST_F(GraphicsItemsTest, EscapeEndsTheEditWithoutARenameAndEnterReportsTheEditedTextOnce)
{
    CGroupGraphicsItem* const group = header();
    group->setBoundingRect(QRectF(0, 0, 60, 18));
    group->setCaption(QStringLiteral("Очень длинное имя группы"));
    QSignalSpy renamed(group, &CGroupGraphicsItem::itemCaptionChanged);

    group->startEditCaption();
    ASSERT_TRUE(group->captionEditItem());
    EXPECT_TRUE(group->captionEditItem()->hasFocus());
    EXPECT_FALSE(group->captionItem()->isVisible());
    QTest::keyClicks(view.viewport(), QStringLiteral("xy"));
    QTest::keyClick(view.viewport(), Qt::Key_Escape);
    // The report is queued, so without delivery a count of zero would prove nothing.
    deliver();
    EXPECT_EQ(renamed.count(), 0);
    EXPECT_FALSE(group->captionEditItem());
    EXPECT_TRUE(group->captionItem()->isVisible());
    EXPECT_EQ(group->caption(), QStringLiteral("Очень длинное имя группы"));

    // The kernel answers the rename later; until then the entry says so.
    Ptr<defer::defer_base> const answer = _new_ptr(new defer::defer_base);
    // Serves as the result of the rename that Enter triggers. It stays unfinished until done()
    // below, which leaves time to see the waiting caption.
    world.account->nextResult = answer;
    group->startEditCaption();
    QTest::keyClick(view.viewport(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(view.viewport(), QStringLiteral("Family"));
    QTest::keyClick(view.viewport(), Qt::Key_Return);
    deliver();
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed.at(0).at(1).toString(), QStringLiteral("Family"));
    EXPECT_FALSE(group->captionEditItem());
    EXPECT_EQ(group->caption(), QStringLiteral("Переименовываем..."));
    answer->done();
    EXPECT_EQ(group->caption(), QStringLiteral("Family"));
}

TEST_F(GraphicsItemsTest, AGroupPulsesWhileCollapsedOverNewMessagesItCounts)
{
    CGroupGraphicsItem* const group = header();
    ASSERT_FALSE(group->isExpanded());

    group->setNewMessage(true);
    group->setNewMessage(true);
    // Two messages in and one out leave a count of 1, so the pulse goes on.
    group->setNewMessage(false);
    EXPECT_TRUE(group->hasNewMessages());
    group->setExpanded(true);
    EXPECT_FALSE(group->hasNewMessages()) << "an open group does not pulse";
    EXPECT_EQ(group->newMessagesCount(), 1);
    group->setExpanded(false);
    EXPECT_TRUE(group->hasNewMessages()) << "closing it over a count pulses again";
    group->setNewMessage(false);
    EXPECT_FALSE(group->hasNewMessages());
    // One call too many: the count stays at 0 and does not become -1.
    group->setNewMessage(false);
    EXPECT_EQ(group->newMessagesCount(), 0);
    EXPECT_EQ(group->captionItem()->transform(), QTransform());
}

// The caption fades and comes back at its size: stretched, it read as a
// growing font.
TEST_F(GraphicsItemsTest, ThePulseFadesTheCaptionInTheFirstPartOfEachLoop)
{
    CGroupGraphicsItem* const group = header();
    QRectF const still = group->captionItem()->sceneBoundingRect();
    group->setNewMessage(true);
    QTimeLine* const pulse = group->newMessageTimeLine();
    ASSERT_TRUE(pulse);
    EXPECT_EQ(pulse->duration(), 3000);
    EXPECT_EQ(pulse->loopCount(), 0);
    // Keeps the timer from moving the pulse between setting a time and reading the opacity. The
    // loop count of 0 above means that a QTimeLine repeats without end.
    pulse->setPaused(true);
    // In milliseconds of the 3000: opacity 0.25 at 600, full at 750, 0.5 at 900 and full at 2100,
    // so the caption dips twice in a loop.
    for (auto const& [step, opacity] : { std::pair { 0.2, 0.25 }, { 0.25, 1.0 }, { 0.3, 0.5 }, { 0.7, 1.0 } }) {
        pulse->setCurrentTime(int(step * pulse->duration()));
        EXPECT_NEAR(group->captionItem()->opacity(), opacity, 0.01) << step;
        EXPECT_EQ(group->captionItem()->sceneBoundingRect(), still) << step;
    }
    group->setNewMessage(false);
    EXPECT_EQ(group->captionItem()->opacity(), 1.0);
}

TEST_F(GraphicsItemsTest, ALeftClickOnAHeaderOpensItBeforeTheClickAndARightClickIsOnlyAClick)
{
    CGroupGraphicsItem* const group = header();
    QStringList order;
    // Both handlers write to one list, which shows the order across the two signals: a handler of
    // clicked already finds the header open.
    QObject::connect(group, &CGroupGraphicsItem::expanded,
        [&](CItem*, bool a_value) { order << QStringLiteral("expanded %1").arg(a_value); });
    QObject::connect(group, &CGroupGraphicsItem::clicked, [&](CItem*) { order << QStringLiteral("clicked"); });

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, onScreen(group));
    EXPECT_EQ(order, QStringList({ "expanded 1", "clicked" }));
    EXPECT_TRUE(group->isExpanded());

    order.clear();
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, onScreen(group));
    EXPECT_EQ(order, QStringList({ "clicked" }));
    EXPECT_TRUE(group->isExpanded());
}

TEST_F(GraphicsItemsTest, TheArrowTurnsOnTheHeadersOwnTimeLine)
{
    CGroupGraphicsItem* const group = header();
    QTimeLine* const turn = group->timeLine();
    EXPECT_NE(turn, model->timeLine());
    group->setExpanded(true);
    EXPECT_EQ(turn->state(), QTimeLine::Running);
    // Sets the end pose without waiting for the time line. For a rotation m12 is the sine of the
    // angle, so 1.0 means a quarter turn.
    group->arrowAnimation()->setStep(1);
    EXPECT_NEAR(group->arrowItem()->transform().m12(), 1.0, 1e-9) << "turned by 90°";
    QTRY_COMPARE(turn->state(), QTimeLine::NotRunning);
}

// An entry at rest draws nothing but its selection mark: a new one lets the
// list's background through, and a selected one shows the mark.
TEST_F(GraphicsItemsTest, ANewEntryPaintsOnlyItsSelectionMark)
{
    Ptr<IZylContactGroup> const fresh(world.addGroup(QStringLiteral("Новые")));
    model->registerGroup(fresh);
    QGraphicsItem* const entry = model->item(fresh)->graphicsItem();
    ASSERT_TRUE(entry);
    auto const painted = [entry](bool a_selected) {
        QImage image(entry->boundingRect().size().toSize(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the alpha checks need a clear start.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionGraphicsItem option;
        // The selection reaches paint() through the style option, so the item need not be selected
        // in the scene.
        if (a_selected)
            option.state |= QStyle::State_Selected;
        entry->paint(&painter, &option, nullptr);
        painter.end();
        return image;
    };
    QImage const plain = painted(false);
    EXPECT_EQ(plain.pixelColor(40, 9).alpha(), 0);
    // The check above looks at one pixel; comparing with a clear image covers the whole entry.
    QImage clear(plain.size(), plain.format());
    clear.fill(Qt::transparent);
    EXPECT_EQ(plain, clear);
    EXPECT_EQ(painted(true).pixelColor(40, 9), QColor(255, 229, 209));
}

TEST(SyncItemTest, SlidesInForASecondAndOutOnceInAfterAStopOnTheWayAndLaysOutForTwoHundredWithoutAView)
{
    QGraphicsScene scene;
    // Declared after the scene so that it is destroyed first: a scene deletes the items it still
    // holds.
    CSyncItem sync(QStringLiteral(ZYL_CONTACTLIST_IMAGES "loader.svg"), &scene, nullptr);
    EXPECT_EQ(sync.pos(), QPointF(0, -100));
    EXPECT_EQ(sync.zValue(), 90000);
    EXPECT_FALSE(sync.svgItem()->isVisible());

    sync.start(QStringLiteral("Синхронизация"));
    // No view shows this scene, so the width falls back to 200, and the text gets 10 less.
    EXPECT_EQ(sync.boundingRect().width(), 200);
    EXPECT_EQ(sync.textItem()->textWidth(), 190);
    EXPECT_EQ(sync.background()->rect(), sync.boundingRect());
    EXPECT_TRUE(sync.svgItem()->isVisible());
    EXPECT_EQ(sync.hideItem()->toPlainText(), QStringLiteral("Скрыть"));
    EXPECT_EQ(sync.timeLine()->duration(), 1000);
    EXPECT_EQ(sync.timeLine()->state(), QTimeLine::Running);
    // The runs below need not take their second each.
    sync.timeLine()->setDuration(20);
    // The resting place above the scene's top: a height of 50 gives y = -51, while the panel that
    // has slid in stands at y = -1.
    QPointF const out(0, -1 - sync.boundingRect().height());

    // A new synchronisation on the way in keeps the panel.
    sync.stop();
    // This start has to cancel the stop before it; otherwise the panel would turn back on arrival
    // and the direction below would be Backward.
    sync.start(QStringLiteral("Синхронизация"));
    QTRY_COMPARE(sync.timeLine()->state(), QTimeLine::NotRunning);
    EXPECT_EQ(sync.timeLine()->direction(), QTimeLine::Forward);
    EXPECT_EQ(sync.pos(), QPointF(0, -1));

    sync.stop();
    EXPECT_EQ(sync.timeLine()->direction(), QTimeLine::Backward);
    QTRY_COMPARE(sync.timeLine()->state(), QTimeLine::NotRunning);
    EXPECT_EQ(sync.pos(), out);

    // A synchronisation that ends before the panel is in.
    sync.start(QStringLiteral("Синхронизация"));
    sync.stop();
    EXPECT_EQ(sync.timeLine()->direction(), QTimeLine::Forward) << "the slide-in goes on";
    // Waits for the turn before the state, so that the NotRunning below belongs to the slide-out
    // and not to the slide-in.
    QTRY_COMPARE(sync.timeLine()->direction(), QTimeLine::Backward);
    QTRY_COMPARE(sync.timeLine()->state(), QTimeLine::NotRunning);
    EXPECT_EQ(sync.pos(), out);
}

} // namespace
