#include "ui/contactlist/fakes/contactlist_world.h"

#include "graphicsitems/zylcontactgraphicsitem.h"
#include "graphicsitems/zylgraphicssimpletextitem.h"
#include "items/zylcontactitem.h"
#include "model.h"

#include <weftline/application/time_seam.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QScrollBar>

#include <QGraphicsItemAnimation>
#include <QStyle>
#include <QTimeLine>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using NContactList::CModel;
using NContactList::CZylContactItem;

constexpr int kWindowGroups = 4;
constexpr int kWindowViewWidth = 300;
constexpr int kWindowViewHeight = 600;

// A long list in open groups under a view of a few dozen entries.
class SceneWindowTest : public ::testing::Test
{
protected:
    // a_captionTail follows every contact's caption.
    void build(int a_contacts, QString const& a_captionTail = {})
    {
        view = std::make_unique<QGraphicsView>(&world.scene);
        view->resize(kWindowViewWidth, kWindowViewHeight);
        view->show();
        QCoreApplication::processEvents();
        for (int g = 0; g < kWindowGroups; ++g) {
            CListGroup* const group = world.addGroup(QStringLiteral("Группа %1").arg(g));
            group->setPropertyValue(QStringLiteral("expanded"), true, CModel::kViewProperties);
            for (int c = g; c < a_contacts; c += kWindowGroups) {
                contacts.append(
                    world.addZylContact(QStringLiteral("Контакт %1").arg(c, 5, 10, QLatin1Char('0')) + a_captionTail,
                        c % 2 ? ContactStatus::Online : ContactStatus::Away, { group }));
                contacts.last()->m_avatar = QStringLiteral("avatar%1").arg(c);
            }
        }
        model = world.makeModel();
        CContactListWorld::showGroups(*model);
        model->runDeferredPass();
    }

    CZylContactItem* entry(CListZylContact* a_contact) const
    {
        return qobject_cast<CZylContactItem*>(model->item(Ptr<IZylContact>(a_contact)));
    }

    // The entry drawn last in the list: the last one of the last group.
    CListZylContact* lastShown() const
    {
        CListZylContact* last = contacts.first();
        for (CListZylContact* const contact : contacts)
            if (entry(contact)->entryPos().y() > entry(last)->entryPos().y())
                last = contact;
        return last;
    }

    void scrollToEnd() const
    {
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }

    void scrollTo(double a_part) const
    {
        QScrollBar* const bar = view->verticalScrollBar();
        bar->setValue(int(bar->maximum() * a_part));
        QCoreApplication::processEvents();
    }

    // A keystroke's pass through the event loop, and its moves to their
    // end; the deferred timer waits until the test runs it.
    void type(QString const& a_filter) const
    {
        model->setNameFilter(a_filter);
        for (int turn = 0; turn < 1000 && model->isFilterPassPending(); ++turn)
            QCoreApplication::processEvents();
        ASSERT_FALSE(model->isFilterPassPending());
        endMoves();
        if (model->isDeferredPassPending()) {
            model->runDeferredPass();
            endMoves();
        }
    }

    void endMoves() const
    {
        if (model->timeLine()->state() == QTimeLine::Running)
            model->timeLine()->setCurrentTime(model->timeLine()->duration());
    }

    // The entries out of line with the view's sight and a view's height
    // above and below it: shown there but not in the scene, or in the scene
    // but hidden or away from it. The list is at rest. A scroll bar that
    // comes or goes changes the sight by its width until the next sync.
    QStringList outOfWindow() const
    {
        QRectF const sight = view->mapToScene(view->viewport()->rect()).boundingRect();
        qreal const bar = view->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        QRectF const window = sight.adjusted(0, -sight.height(), 0, sight.height());
        QStringList wrong;
        for (CListZylContact* const contact : contacts) {
            if (removed.contains(contact))
                continue;
            CZylContactItem* const item = entry(contact);
            QGraphicsItem const* const graphics = item->graphicsItem();
            QRectF const place = graphics
                ? graphics->boundingRect().translated(graphics->pos())
                : QRectF(item->entryPos(), QSizeF(model->cachedItemWidth(), item->entryHeight()));
            bool const inScene = graphics && graphics->scene();
            if (inScene && (!item->isVisible() || !window.adjusted(0, -bar, 0, bar).intersects(place)))
                wrong << contact->m_caption + QStringLiteral(" in the scene");
            if (!inScene && item->isVisible() && window.adjusted(0, bar, 0, -bar).intersects(place))
                wrong << contact->m_caption + QStringLiteral(" missing");
        }
        return wrong;
    }

    CContactListWorld world;
    std::unique_ptr<QGraphicsView> view;
    QList<CListZylContact*> contacts;
    std::unique_ptr<CModel> model;
    QList<CListZylContact*> removed;
    // No deferred pass runs on its own within a test's turns.
    timeSeam::CScopedScale const m_deferredNever { 1000 };
};

TEST_F(SceneWindowTest, TenThousandContactsPutOnlyTheEntriesNearTheViewIntoTheScene)
{
    build(10000);
    EXPECT_GE(model->registeredObjectsCount(), 10000 + kWindowGroups) << "the tree keeps every contact";
    int shownInScene = 0;
    int standingBy = 0;
    for (CListZylContact* const contact : contacts) {
        CZylContactItem* const item = entry(contact);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->isVisible()) << "an entry out of the scene is still shown in the list";
        shownInScene += item->graphicsItem() && item->graphicsItem()->scene() ? 1 : 0;
        standingBy += item->isStandingBy() ? 1 : 0;
    }
    EXPECT_GT(shownInScene, 0);
    EXPECT_LT(shownInScene, 200);
    EXPECT_GT(standingBy, 9000) << "an entry far from the view has no graphics item";
    EXPECT_LT(world.scene.items().size(), 1000);
    EXPECT_GE(world.scene.sceneRect().height(), model->totalHeight()) << "the scene is as tall as all the rows";
}

// An entry far from the view makes its graphics item, its status bar and
// presence picture only when the view comes near: of thousands, the view
// shows a few dozen.
TEST_F(SceneWindowTest, EntriesFarFromTheViewMakeTheirGraphicsItemsOnlyWhenTheViewComesNear)
{
    build(10000);
    int graphicsItems = 0;
    for (CListZylContact* const contact : contacts) {
        QGraphicsItem const* const graphics = entry(contact)->graphicsItem();
        graphicsItems += graphics ? 1 + int(graphics->childItems().size()) : 0;
    }
    EXPECT_LT(graphicsItems, 1000) << "an entry far from the view has no graphics item yet";

    CListZylContact* const last = lastShown();
    ASSERT_TRUE(entry(last)->isStandingBy());
    QColor const status = world.gui->colorByStatus(last->m_status);

    scrollToEnd();
    NContactList::CZylContactGraphicsItem* const graphics = entry(last)->zylContactGraphicsItem();
    ASSERT_TRUE(graphics);
    ASSERT_TRUE(graphics->hasSceneItems());
    QPixmap const presence = graphics->presencePicture();
    EXPECT_EQ(graphics->captionItem()->fullText(), last->m_caption);
    EXPECT_EQ(graphics->statusItem()->pen().color(), status);
    ASSERT_TRUE(graphics->statusItem()->brush().gradient());
    EXPECT_EQ(graphics->statusItem()->brush().gradient()->stops().first().second, status);
    EXPECT_FALSE(graphics->statusItem()->toolTip().isEmpty());
    auto const children = graphics->childItems();
    bool presenceShown = false;
    for (QGraphicsItem* const child : children)
        if (auto* const picture = dynamic_cast<QGraphicsPixmapItem*>(child))
            presenceShown = presenceShown || picture->pixmap().cacheKey() == presence.cacheKey();
    EXPECT_TRUE(presenceShown || presence.isNull());
}

TEST_F(SceneWindowTest, AnEntryScrolledIntoViewShowsItsCaptionAndStatus)
{
    build(2000);
    CListZylContact* const last = lastShown();
    CZylContactItem* const item = entry(last);
    ASSERT_TRUE(item->isStandingBy()) << "the list's end is far below the view";
    CZylContactItem* const first = entry(contacts.first());
    ASSERT_TRUE(first->graphicsItem()->scene());

    scrollToEnd();
    ASSERT_TRUE(item->graphicsItem());
    EXPECT_EQ(item->graphicsItem()->scene(), &world.scene);
    EXPECT_TRUE(first->isStandingBy()) << "the list's start left with the scroll";
    EXPECT_EQ(item->graphicsItem()->caption(), last->m_caption);
    EXPECT_EQ(item->graphicsItem()->captionItem()->fullText(), last->m_caption);
    EXPECT_EQ(item->zylContactGraphicsItem()->statusColor(), world.gui->colorByStatus(last->m_status));
    EXPECT_EQ(item->graphicsItem()->boundingRect().width(), model->cachedItemWidth()) << "sized for its cell";
    QRectF const sight = view->mapToScene(view->viewport()->rect()).boundingRect();
    EXPECT_TRUE(sight.intersects(item->graphicsItem()->sceneBoundingRect()));
    EXPECT_TRUE(world.scene.items(sight).contains(item->graphicsItem())) << "the view draws it";
}

// A parked entry keeps its caption's text and makes the caption's item as
// it enters the scene: cut to its cell, with the font, place and stacking
// of a caption made at once.
TEST_F(SceneWindowTest, AnEntryScrolledIntoViewShowsItsCaptionCutToItsWidth)
{
    build(2000, QString(60, QChar(0x044B)));
    // Two entries of one status, so that their presence pictures leave the
    // captions the same room: one seen from the start, one far below.
    CListZylContact* const first = *std::find_if(contacts.cbegin(), contacts.cend(),
        [this](CListZylContact* a_contact) { return entry(a_contact)->graphicsItem()->scene(); });
    NContactList::CZylContactGraphicsItem* const seen = entry(first)->zylContactGraphicsItem();
    ASSERT_TRUE(seen->hasCaptionItem());
    // The seen entry stands by once the view has left it.
    QRectF const seenCaption = seen->captionItem()->boundingRect();
    CListZylContact* last = first;
    for (CListZylContact* const contact : contacts) {
        if (contact->m_status == first->m_status && entry(contact)->entryPos().y() > entry(last)->entryPos().y())
            last = contact;
    }
    ASSERT_TRUE(entry(last)->isStandingBy()) << "the entry is far below the view";

    view->centerOn(entry(last)->entryPos());
    QCoreApplication::processEvents();
    NContactList::CZylContactGraphicsItem* const graphics = entry(last)->zylContactGraphicsItem();
    ASSERT_TRUE(graphics);
    ASSERT_TRUE(graphics->hasCaptionItem());
    EXPECT_EQ(graphics->caption(), last->m_caption);
    CZylGraphicsSimpleTextItem* const caption = graphics->captionItem();
    EXPECT_EQ(caption->fullText(), last->m_caption);
    EXPECT_FALSE(caption->text().isEmpty());
    EXPECT_LT(caption->text().size(), last->m_caption.size()) << "cut to the cell";
    EXPECT_FALSE(caption->toolTip().isEmpty()) << "the cut caption's tool tip";
    EXPECT_EQ(caption->boundingRect(), seenCaption);

    // Without a view every entry is in the scene and makes its caption at once.
    CContactListWorld still;
    CListGroup* const group = still.addGroup(QStringLiteral("Группа"));
    group->setPropertyValue(QStringLiteral("expanded"), true, CModel::kViewProperties);
    CListZylContact* const twin = still.addZylContact(last->m_caption, last->m_status, { group });
    std::unique_ptr<CModel> const stillModel = still.makeModel();
    CContactListWorld::showGroups(*stillModel);
    stillModel->runDeferredPass();
    auto* const twinGraphics
        = qobject_cast<CZylContactItem*>(stillModel->item(Ptr<IZylContact>(twin)))->zylContactGraphicsItem();
    ASSERT_TRUE(twinGraphics->hasCaptionItem());
    CZylGraphicsSimpleTextItem* const twinCaption = twinGraphics->captionItem();
    EXPECT_EQ(caption->font(), twinCaption->font());
    EXPECT_EQ(caption->pos(), twinCaption->pos());
    EXPECT_EQ(graphics->childItems().indexOf(caption), twinGraphics->childItems().indexOf(twinCaption))
        << "stacked among the entry's parts as one made at once";
    QRectF const sight = view->mapToScene(view->viewport()->rect()).boundingRect();
    EXPECT_TRUE(world.scene.items(sight).contains(caption)) << "the view draws it";
}

// Of thousands of entries the view shows a few dozen: the others read
// their pictures when they enter the scene.
TEST_F(SceneWindowTest, AParkedEntryReadsItsAvatarWhenItEntersTheScene)
{
    build(2000);
    CZylContactItem const* const first = entry(contacts.first());
    EXPECT_EQ(first->zylContactGraphicsItem()->avatarPath(), world.paths->avatar(contacts.first()->m_avatar, true));
    CListZylContact* const last = lastShown();
    EXPECT_TRUE(entry(last)->isStandingBy());

    scrollToEnd();
    ASSERT_TRUE(entry(last)->zylContactGraphicsItem());
    EXPECT_EQ(entry(last)->zylContactGraphicsItem()->avatarPath(), world.paths->avatar(last->m_avatar, true));
}

TEST_F(SceneWindowTest, AChangeOfAParkedEntryShowsWhenItIsScrolledTo)
{
    build(2000);
    CListZylContact* const last = lastShown();
    last->m_caption = QStringLiteral("Переименован");
    last->m_status = ContactStatus::Online;
    CContactListWorld::propertiesChanged(last);
    CContactListWorld::processQueuedSignals();
    model->runDeferredPass();

    scrollToEnd();
    CZylContactItem* const item = entry(last);
    EXPECT_EQ(item->graphicsItem()->scene(), &world.scene);
    EXPECT_EQ(item->graphicsItem()->caption(), QStringLiteral("Переименован"));
    EXPECT_EQ(item->zylContactGraphicsItem()->statusColor(), world.gui->colorByStatus(ContactStatus::Online));
}

// An entry standing by that goes offline shows the filled bar of one that
// had its item all along, though offline has the colour of a new bar.
TEST_F(SceneWindowTest, AnEntryThatWentOfflineStandingByShowsItsFilledBar)
{
    build(2000);
    CListZylContact* const last = lastShown();
    ASSERT_TRUE(entry(last)->isStandingBy());
    last->m_status = ContactStatus::Offline;
    CContactListWorld::propertiesChanged(last);
    CContactListWorld::processQueuedSignals();

    scrollToEnd();
    NContactList::CZylContactGraphicsItem* const graphics = entry(last)->zylContactGraphicsItem();
    ASSERT_TRUE(graphics && graphics->hasSceneItems());
    QColor const offline = world.gui->colorByStatus(ContactStatus::Offline);
    ASSERT_TRUE(graphics->statusItem()->brush().gradient());
    EXPECT_EQ(graphics->statusItem()->brush().gradient()->stops().first().second, offline);
    EXPECT_EQ(graphics->statusItem()->pen().color(), offline);
}

// An entry standing by keeps its mark of unread messages: its group counts
// it, and its item shows it when the view comes near.
TEST_F(SceneWindowTest, AnEntryStandingByMarksItsGroupWithNewMessagesAndShowsThemWhenScrolledTo)
{
    build(2000);
    CListZylContact* const last = lastShown();
    ASSERT_TRUE(entry(last)->isStandingBy());
    last->m_newMessages = true;
    CContactListWorld::propertiesChanged(last);
    CContactListWorld::processQueuedSignals();
    EXPECT_TRUE(entry(last)->hasNewMessages());
    CItem* const group = entry(last)->parent();
    model->setExpanded(group, false);
    EXPECT_TRUE(group->graphicsItem()->hasNewMessages()) << "the closed group pulses over its unread entry";
    model->setExpanded(group, true);
    model->arrange();

    scrollToEnd();
    ASSERT_TRUE(entry(last)->graphicsItem());
    EXPECT_TRUE(entry(last)->graphicsItem()->hasNewMessages());
}

TEST_F(SceneWindowTest, TheSelectionOutlivesAScrollAwayAndBack)
{
    build(2000);
    CZylContactItem* const item = entry(contacts.first());
    item->graphicsItem()->setSelected(true);
    ASSERT_EQ(model->selection(), QList<Ptr<ISmartObject>> { Ptr<ISmartObject>(contacts.first()) });

    scrollToEnd();
    EXPECT_TRUE(!item->graphicsItem() || !item->graphicsItem()->scene());
    EXPECT_EQ(model->selection(), QList<Ptr<ISmartObject>> { Ptr<ISmartObject>(contacts.first()) });

    view->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(item->graphicsItem());
    EXPECT_TRUE(item->graphicsItem()->isSelected());
    EXPECT_EQ(world.scene.selectedItems().size(), 1);
}

TEST_F(SceneWindowTest, ScrollingToAParkedContactBringsItIntoSightSelected)
{
    build(2000);
    CListZylContact* const last = lastShown();
    ASSERT_TRUE(entry(last)->isStandingBy());

    model->ensureVisible(Ptr<ISmartObject>(last));
    QCoreApplication::processEvents();
    CZylContactItem* const item = entry(last);
    ASSERT_TRUE(item->graphicsItem());
    EXPECT_EQ(item->graphicsItem()->scene(), &world.scene);
    EXPECT_TRUE(item->graphicsItem()->isSelected());
    EXPECT_EQ(model->selection(), QList<Ptr<ISmartObject>> { Ptr<ISmartObject>(last) });
    QRectF const sight = view->mapToScene(view->viewport()->rect()).boundingRect();
    EXPECT_TRUE(sight.intersects(item->graphicsItem()->sceneBoundingRect()));
}

// Each sync of the window looks at the entries near the view and at those
// holding items: a fraction of a long list, however long it is.
TEST_F(SceneWindowTest, TheWindowLooksAtTheEntriesNearTheViewNotAtTheWholeList)
{
    constexpr int kContacts = 20000;
    constexpr int kMostLooks = kContacts / 20;
    build(kContacts);
    std::pair<char const*, std::function<void()>> const steps[] = {
        { "a scroll to the middle", [this] { scrollTo(0.5); } },
        { "a scroll to the end", [this] { scrollToEnd(); } },
        { "a keystroke that hides most entries", [this] { type(QStringLiteral("Контакт 01")); } },
        { "a keystroke that shows them again", [this] { type(QString()); } },
        { "a scroll to the start", [this] { scrollTo(0); } },
    };
    for (auto const& [what, run] : steps) {
        int const before = model->frameCalls().windowLooks;
        run();
        int const looks = model->frameCalls().windowLooks - before;
        EXPECT_GT(looks, 0) << what << ": the window was brought in line";
        EXPECT_LT(looks, kMostLooks) << what;
        EXPECT_EQ(outOfWindow(), QStringList()) << what;
    }
}

// Entries that a filter hid keep their last places: only the shown ones
// near the view are in the scene, as the list scrolls, filters and loses
// entries between two layouts.
TEST_F(SceneWindowTest, TheSceneHoldsTheShownEntriesNearTheViewThroughScrollsFiltersAndRemovals)
{
    build(2000);
    // Removed between two layouts, at the places they leave.
    QList<QPointF> removedAt;
    auto const removeNear = [&](double a_sights) {
        QRectF const sight = view->mapToScene(view->viewport()->rect()).boundingRect();
        qreal const y = sight.center().y() + a_sights * sight.height();
        for (CListZylContact* const contact : contacts) {
            if (removed.contains(contact) || !entry(contact)->isVisible() || entry(contact)->entryPos().y() < y)
                continue;
            removed << contact;
            removedAt << entry(contact)->entryPos();
            for (CListGroup* const group : contact->m_groups)
                world.leaveGroup(contact, group);
            model->unregZylContact(Ptr<IZylContact>(contact));
            return;
        }
    };
    std::pair<char const*, std::function<void()>> const steps[] = {
        { "built", [] {} },
        { "scrolled to the middle", [this] { scrollTo(0.5); } },
        { "filtered to a half", [this] { type(QStringLiteral("Контакт 01")); } },
        { "scrolled to the end", [this] { scrollToEnd(); } },
        { "filter cleared", [this] { type(QString()); } },
        { "scrolled to the start", [this] { scrollTo(0); } },
        { "an entry in sight and one far below removed",
            [&] {
                removeNear(0);
                removeNear(5);
            } },
        { "scrolled to the end after the removals", [this] { scrollToEnd(); } },
        { "scrolled to the places of the removed entries",
            [&] {
                for (QPointF const& place : removedAt) {
                    view->centerOn(place);
                    QCoreApplication::processEvents();
                }
            } },
    };
    for (auto const& [what, run] : steps) {
        run();
        EXPECT_EQ(outOfWindow(), QStringList()) << what;
    }
    EXPECT_EQ(removed.size(), 2);
}

TEST_F(SceneWindowTest, AnEntryBeingRenamedKeepsItsItemInTheSceneWhileTheViewScrollsAway)
{
    build(2000);
    CZylContactItem* const item = entry(contacts.first());
    item->graphicsItem()->startEditCaption();
    ASSERT_TRUE(item->graphicsItem()->captionEditItem());

    scrollToEnd();
    ASSERT_TRUE(item->graphicsItem());
    EXPECT_TRUE(item->graphicsItem()->captionEditItem());
    EXPECT_EQ(item->graphicsItem()->scene(), &world.scene);
}

// An entry whose move ends in the window is in the scene for the whole
// move, from wherever it starts; one that only stands away leaves.
TEST_F(SceneWindowTest, AnEntryGlidingIntoTheWindowIsInTheSceneByWhereItsMoveEnds)
{
    build(2000);
    CZylContactItem* const gliding = entry(contacts.at(0));
    CZylContactItem* const away = entry(contacts.at(4));
    ASSERT_TRUE(gliding->graphicsItem()->scene() && away->graphicsItem()->scene());
    QPointF const place = gliding->entryPos();
    QPointF const farBelow(0, model->totalHeight() - 10);
    gliding->graphicsItem()->setPos(farBelow);
    gliding->setMoveTo(place);
    away->graphicsItem()->setPos(farBelow);
    ASSERT_TRUE(gliding->graphicsItem()->hasMoveAnimation());
    ASSERT_EQ(gliding->graphicsItem()->moveAnimation()->posAt(1.0), place);

    model->syncSceneWindow();
    EXPECT_EQ(gliding->graphicsItem()->scene(), &world.scene);
    EXPECT_EQ(gliding->graphicsItem()->pos(), farBelow) << "still at its start";
    EXPECT_TRUE(!away->graphicsItem() || !away->graphicsItem()->scene());
}

// Without a view nothing is windowed: every shown entry enters the scene.
TEST_F(SceneWindowTest, OnceTheViewIsGoneEveryShownEntryIsInTheScene)
{
    build(500);
    ASSERT_TRUE(entry(lastShown())->isStandingBy());
    view.reset();
    model->arrange();
    endMoves();
    int inScene = 0;
    for (CListZylContact* const contact : contacts) {
        QGraphicsItem const* const graphics = entry(contact)->graphicsItem();
        inScene += graphics && graphics->scene() ? 1 : 0;
    }
    EXPECT_EQ(inScene, contacts.size());
}

} // namespace
