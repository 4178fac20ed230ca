/*
 * Checks where the contact list model puts group headers and contact cells, and when it does so. A
 * test fills the fake world with groups and contacts, lets the model lay them out over a view on
 * the world's scene, then reads back graphics item positions, the time line's state and the
 * model's call counters. Layout is asked for now and done in a later deferred pass, and moved
 * entries then glide along the time line. Positions are therefore final only after queued signals
 * are handled, the pass has run and the time line is at its end. Tests about timing stretch or
 * shrink the delays and turn the event loop themselves instead.
 */
#include "ui/contactlist/fakes/contactlist_world.h"

#include "graphicsitems/groupgraphicsitem.h"
#include "graphicsitems/zylcontactgraphicsitem.h"
#include "items/groupitem.h"
#include "items/zylcontactitem.h"
#include "model.h"

#include <weftline/application/first_show.h>
#include <weftline/application/time_seam.h>
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

#include <QGraphicsView>
#include <QScrollBar>
#include <QTest>
#include <QTimeLine>

#include <memory>

namespace {

using NContactList::CItem;
using NContactList::CModel;
using NContactList::CZylContactItem;
namespace names = NSettings::NContactList;

// A model with groups shown over a view whose viewport is exactly as wide
// as asked, and the program's layout settings.
class LayoutTest : public testing::Test
{
protected:
    // Puts the settings in place first, because setLayout() writes through world.settings without
    // a check.
    LayoutTest() { world.useSettings(); }

    // Call this before build(), so that the model is made with these values. The view setting is
    // stored as a bool, true for the brief view.
    void setLayout(bool a_automatic, int a_columns, bool a_brief)
    {
        world.settings->setSetting(names::autoColumnCount, a_automatic, names::groupName);
        world.settings->setSetting(names::columnCount, a_columns, names::groupName);
        world.settings->setSetting(names::view, a_brief, names::groupName);
    }

    // Ends with every group expanded and the layout at rest, so positions can be read at once. The
    // tests' groups have to exist by then, since only those in the account at this moment are
    // expanded.
    void build(int a_width = 300, int a_height = 600)
    {
        // The view is sized and on the scene before the model is made, because sceneWidth()
        // follows it: a 300 wide view gives 300, while no view gives the default 220. A frame or a
        // scroll bar would take pixels off the viewport and shift the expected numbers.
        view = std::make_unique<QGraphicsView>(&world.scene);
        view->setFrameShape(QFrame::NoFrame);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(a_width, a_height);
        view->show();
        model = world.makeModel();
        CContactListWorld::showGroups(*model);
        for (CListGroup* const group : world.account->m_groups)
            model->setExpanded(model->item(Ptr<IZylContactGroup>(group)), true);
        settle();
    }

    // The deferred pass now, and the animation at its end.
    void settle()
    {
        // Signals go first, since handling them can ask for the pass that the next call runs. The
        // time line is moved last, because it is the pass that starts a glide.
        CContactListWorld::processQueuedSignals();
        model->runDeferredPass();
        model->timeLine()->setCurrentTime(model->timeLine()->duration());
    }

    // The contact must already have an item in the model, as the lookup is dereferenced unchecked.
    // During a glide this is the current point on the way, not the final place.
    QPointF at(CListZylContact* a_zylContact) const
    {
        return model->item(Ptr<IZylContact>(a_zylContact))->graphicsItem()->pos();
    }

    QPointF at(CListGroup* a_group) const { return model->item(Ptr<IZylContactGroup>(a_group))->graphicsItem()->pos(); }

    // Names are padded to three digits, c000, c001 and so on, so text order matches the order of
    // adding. Numbering starts again at c000 on each call, so a second call for the same group
    // repeats captions. Once a model exists, follow this with childrenChanged() to announce the
    // new contacts.
    void addMany(CListGroup* a_group, int a_count)
    {
        for (int i = 0; i < a_count; ++i)
            world.addZylContact(
                QStringLiteral("c%1").arg(i, 3, 10, QLatin1Char('0')), ContactStatus::Online, { a_group });
    }

    // The order of these three matters: members are destroyed in reverse, so the model goes first,
    // then the view, and last the world that owns the scene both work on.
    CContactListWorld world;
    std::unique_ptr<QGraphicsView> view;
    std::unique_ptr<CModel> model;
};

// Fixed columns leave a margin: one column in 300 gives 300 - 6 = 294, and a count of 0 is taken
// as 1. Automatic ones use the whole width less 3 per gap, rounded down: seven columns in 1200
// give (1200 - 18) / 7 = 168, and a single one keeps all 300. The brief view fits three columns in
// 320 where the full view fits two.
TEST_F(LayoutTest, FixedAndAutomaticColumnsDivideTheSceneWidth)
{
    struct Case
    {
        bool automatic;
        int columns;
        bool brief;
        int width;
        int expectedColumns;
        int expectedCell;
    };
    // Automatic columns share the width less the gaps between them.
    for (Case const& c : { Case { false, 2, false, 300, 2, 144 }, Case { true, 2, true, 320, 3, 104 },
             Case { true, 2, false, 300, 1, 300 }, Case { true, 2, false, 320, 2, 158 },
             Case { true, 2, false, 1200, 7, 168 }, Case { false, 0, false, 300, 1, 294 } }) {
        setLayout(c.automatic, c.columns, c.brief);
        build(c.width);
        EXPECT_EQ(model->sceneWidth(), c.width);
        EXPECT_EQ(model->itemsWidth(), c.expectedCell - 3) << c.width << c.automatic;
        EXPECT_EQ(model->columnsCount(), c.expectedColumns) << c.width << c.automatic;
        EXPECT_EQ(model->cachedItemWidth(), c.expectedCell) << c.width << c.automatic;
        // Dropped before the next round, because assigning a new model in build() would construct
        // it while the old one still lived on the same scene.
        model.reset();
    }
}

// The user waits for the list's first layout: it goes with the next turn
// of the event loop once the contacts are in, and only the changes after
// it wait for the delay that folds their bursts.
TEST_F(LayoutTest, TheFirstLayoutOfAListGoesAtOnceAndLaterChangesAreFolded)
{
    // With delays this long, a pass that runs within a few turns of the event loop cannot have
    // waited for its delay.
    timeSeam::CScopedScale const longDelay(1000);
    CListGroup* const friends = world.addGroup(QStringLiteral("Друзья"));
    addMany(friends, 3);
    // build() is not used here: its settle() runs the pass by hand, which would hide whether the
    // pass goes by itself.
    model = world.makeModel();
    model->setGroupsVisible(1);
    CContactListWorld::processQueuedSignals();
    for (int turn = 0; turn < 5 && model->isDeferredPassPending(); ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(model->isDeferredPassPending()) << "the first layout did not wait";
    // Shows that a layout really ran, since a pass that was never asked for would not be pending
    // either.
    EXPECT_GT(model->frameCalls().placeSlices, 0);

    world.addZylContact(QStringLiteral("d000"), ContactStatus::Online, { friends });
    CContactListWorld::childrenChanged(friends);
    CContactListWorld::processQueuedSignals();
    // All five turns are spent, unlike in the loop above, because the point is that the pass does
    // not go.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(model->isDeferredPassPending()) << "a later change waits to be folded with others";
}

// The sign-on's pictures wait for the list: they go once its layout is at
// rest, not while the pass its build asked for is still to come.
TEST_F(LayoutTest, WorkWaitingForTheListGoesOnceItsLayoutIsAtRest)
{
    // Calls shown() from a destructor, so the expect() below is answered even when ASSERT_TRUE
    // leaves the test early.
    struct Shown
    {
        ~Shown() { firstShow::shown(); }
    } const showsAtTheEnd;
    firstShow::expect();
    // The callback shares ownership of the flag. On an early exit ran is destroyed before
    // showsAtTheEnd, so a callback run from that destructor could not rely on a reference to a
    // local.
    auto const ran = std::make_shared<bool>(false);
    firstShow::afterwards([ran] { *ran = true; });
    addMany(world.addGroup(QStringLiteral("Друзья")), 3);
    model = world.makeModel();
    model->setGroupsVisible(1);
    // The queued signals, before the turn that runs the build's pass.
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(model->isDeferredPassPending());
    EXPECT_FALSE(*ran) << "the build's pass is still to come";

    settle();
    // The waiting work is given a turn of the event loop after the layout has come to rest.
    QCoreApplication::processEvents();
    EXPECT_TRUE(*ran);
}

TEST_F(LayoutTest, WithoutASettingsPluginOrAViewTheListIsOneColumnOfTheDefaultWidth)
{
    // build() is not called, so there is neither a view nor a settings plugin to take a width or a
    // column count from. The cell is then 220 - 6 = 214, the same margin as for one fixed column.
    world.application->settingsPlugin = nullptr;
    model = world.makeModel();
    EXPECT_EQ(model->sceneWidth(), 220);
    // Called for its effect, as the result is dropped: the column count and the cached width are
    // read only after it.
    model->itemsWidth();
    EXPECT_EQ(model->columnsCount(), 1);
    EXPECT_EQ(model->cachedItemWidth(), 214);
}

// With two columns in 300 a cell is 144 wide and the next one starts at 144 + 3 = 147. A header is
// 18 high and a closed full cell 48, so the rows start at 18 and at 18 + 48 = 66.
TEST_F(LayoutTest, CellsFillRowsAndTheNextHeaderStartsBelowTheTallerCellOfTheLastRow)
{
    setLayout(false, 2, false);
    CListGroup* const friends = world.addGroup(QStringLiteral("Друзья"));
    CListGroup* const work = world.addGroup(QStringLiteral("Работа"));
    CListZylContact* const anna = world.addZylContact(QStringLiteral("Анна"), ContactStatus::Online, { friends });
    CListZylContact* const boris = world.addZylContact(QStringLiteral("Борис"), ContactStatus::Online, { friends });
    CListZylContact* const vera
        = world.addZylContact(QStringLiteral("Вера"), ContactStatus::Online, { friends }, { "1", "2" });
    CListZylContact* const gleb = world.addZylContact(QStringLiteral("Глеб"), ContactStatus::Online, { friends });
    build();
    model->setExpanded(model->item(Ptr<IZylContact>(vera)), true);
    // Leaves Vera alone in the second row, so her expanded height by itself decides where the next
    // header goes.
    world.leaveGroup(gleb, friends);
    CContactListWorld::childrenChanged(friends);
    settle();

    EXPECT_EQ(at(friends), QPointF(0, 0));
    EXPECT_EQ(at(anna), QPointF(0, 18));
    EXPECT_EQ(at(boris), QPointF(147, 18));
    EXPECT_EQ(at(vera), QPointF(0, 66));
    auto* const veraGraphics
        = qobject_cast<CZylContactItem*>(model->item(Ptr<IZylContact>(vera)))->zylContactGraphicsItem();
    EXPECT_GT(veraGraphics->totalHeight(), 48);
    EXPECT_EQ(at(work), QPointF(0, 66 + veraGraphics->totalHeight()));
    EXPECT_GT(model->totalHeight(), at(work).y());

    // Boris and Vera have this letter in their names and Anna does not, so the two move up into
    // the first row's cells.
    model->setNameFilter(QStringLiteral("р"));
    settle();
    EXPECT_FALSE(model->item(Ptr<IZylContact>(anna))->isVisible());
    EXPECT_EQ(at(boris), QPointF(0, 18)) << "a hidden contact takes no cell";
    EXPECT_EQ(at(vera), QPointF(147, 18));
}

// Each header is 18 high, so the three stand at 0, 18 and 36. The first group holds a contact that
// must add nothing while the group is collapsed; the second stays open, as build() left it, but
// has nothing to show.
TEST_F(LayoutTest, ACollapsedGroupAndAnOpenOneWithoutVisibleContactsAreOneHeaderHigh)
{
    CListGroup* const closed = world.addGroup(QStringLiteral("a"));
    CListGroup* const empty = world.addGroup(QStringLiteral("b"));
    CListGroup* const last = world.addGroup(QStringLiteral("c"));
    world.addZylContact(QStringLiteral("x"), ContactStatus::Online, { closed });
    build();
    model->setExpanded(model->item(Ptr<IZylContactGroup>(closed)), false);
    settle();
    EXPECT_EQ(at(closed).y(), 0);
    EXPECT_EQ(at(empty).y(), 18);
    EXPECT_EQ(at(last).y(), 36);
}

TEST_F(LayoutTest, DeferredCallsCoalesceOnOneTimerAndARefreshStillFiltersAndSorts)
{
    timeSeam::CScopedScale const fast(0.05);
    CListGroup* const friends = world.addGroup(QStringLiteral("Друзья"));
    CListZylContact* const anna = world.addZylContact(QStringLiteral("Анна"), ContactStatus::Online, { friends });
    build();
    model->setNameFilter(QStringLiteral("ан"));
    // Runs the pass by hand, so that the arrange count taken next is a settled starting point.
    model->runDeferredPass();
    int const arranged = model->frameCalls().arrange;

    // The caption is changed directly in the fake, without announcing it. The new name no longer
    // matches the filter, so the contact is hidden only if the refresh filters again. The later
    // requests for a mere arrange must not cancel that refresh.
    anna->m_caption = QStringLiteral("Пётр");
    model->deferredRefresh();
    model->deferredArrange();
    model->deferredArrange();
    EXPECT_EQ(model->frameCalls().arrange, arranged) << "nothing before the delay";
    EXPECT_TRUE(model->isDeferredPassPending());
    // Three requests add one arrange. The check that no pass is pending afterwards matters too,
    // because this comparison succeeds as soon as the count is reached and would not see a second
    // pass still to come.
    QTRY_COMPARE(model->frameCalls().arrange, arranged + 1);
    EXPECT_FALSE(model->item(Ptr<IZylContact>(anna))->isVisible()) << "the refresh filtered first";
    EXPECT_FALSE(model->isDeferredPassPending());
}

TEST_F(LayoutTest, AnArrangeWhileTheAnimationRunsKeepsItsTimeAndLargeListsJumpToTheirPlaces)
{
    CListGroup* const friends = world.addGroup(QStringLiteral("Друзья"));
    addMany(friends, 45);
    build();
    QTimeLine* const clock = model->timeLine();
    // The brief view's lower cells move every entry up.
    model->setViewType(NContactList::BriefView);
    model->arrange();
    EXPECT_EQ(clock->state(), QTimeLine::Running);
    EXPECT_EQ(clock->currentTime(), 0) << "45 contacts still glide";
    // The time line advances only through the event loop, which does not turn before the next
    // checks. The time thus stays exactly 100 unless arrange() restarts the glide, which would put
    // it back to 0.
    clock->setCurrentTime(100);
    model->arrange();
    EXPECT_EQ(clock->state(), QTimeLine::Running);
    EXPECT_EQ(clock->currentTime(), 100);
    // The glide is left to finish by itself, so the cases below start from rest.
    QTRY_COMPARE(clock->state(), QTimeLine::NotRunning);

    struct Case
    {
        NContactList::EViewType view;
        int count;
        bool jumps;
    };
    // The limit depends on the view: 45 contacts glide and 46 jump in the full view, 150 glide and
    // 151 jump in the brief one. Counts must grow from case to case, because addMany() only tops
    // the group up, here by 1, 104 and 1.
    for (Case const& c : { Case { NContactList::FullView, 46, true }, Case { NContactList::BriefView, 150, false },
             Case { NContactList::BriefView, 151, true } }) {
        addMany(friends, c.count - int(friends->m_zylContacts.size()));
        CContactListWorld::childrenChanged(friends);
        model->setViewType(c.view);
        CContactListWorld::processQueuedSignals();
        model->runDeferredPass();
        // A jump shows as a time line already at its end right after the pass; a glide has only
        // begun.
        EXPECT_EQ(clock->currentTime() == clock->duration(), c.jumps) << c.count;
        clock->setCurrentTime(clock->duration());
    }
}

// More entries than a slice takes: a keystroke's layout spans turns of the
// event loop and ends where one walk puts every header, cell and the
// scroll extent, a taller cell in a row of three included.
TEST_F(LayoutTest, AKeystrokesLayoutInSlicesEndsWhereOneWalkPutsTheEntries)
{
    setLayout(false, 3, false);
    CListGroup* const friends = world.addGroup(QStringLiteral("Друзья"));
    CListGroup* const work = world.addGroup(QStringLiteral("Работа"));
    // Each group gets a full slice of entries and the tall contact comes on top, so one slice
    // cannot cover the list. The names c000 to c099 do not contain "c1", so contacts made here
    // pass the filter below only if the slice size is above 100.
    addMany(friends, CModel::kFilterSliceEntries);
    CListZylContact* const tall
        = world.addZylContact(QStringLiteral("c1 tall"), ContactStatus::Online, { friends }, { "1", "2" });
    addMany(work, CModel::kFilterSliceEntries);
    build();
    model->setExpanded(model->item(Ptr<IZylContact>(tall)), true);
    settle();
    // Records the layout as a list of points. A hidden top entry is kept as (-1, -1), so a change
    // in visibility shows up too, while hidden contacts are left out. The total height goes last,
    // as the y of an extra point.
    auto const places = [this] {
        QList<QPointF> found;
        for (CItem* const top : model->root()->children()) {
            found << (top->isVisible() ? top->graphicsItem()->pos() : QPointF(-1, -1));
            for (CItem* const child : top->children()) {
                if (CZylContactItem* const entry = child->asZylContactItem(); entry && entry->isVisible())
                    found << entry->entryPos();
            }
        }
        return found << QPointF(0, model->totalHeight());
    };

    // Holds back the delayed pass, so that it does not lay out the list while the loop below waits
    // for the filter's slices.
    timeSeam::CScopedScale const never(1000);
    int const slices = model->frameCalls().placeSlices;
    model->setNameFilter(QStringLiteral("c1"));
    while (model->isFilterPassPending())
        QCoreApplication::processEvents();
    EXPECT_GT(model->frameCalls().placeSlices - slices, 1) << "the walk went in slices";
    model->timeLine()->setCurrentTime(model->timeLine()->duration());
    QList<QPointF> const sliced = places();
    // Without the tall cell among the visible ones, the comparison would not cover a row of uneven
    // height.
    ASSERT_TRUE(model->item(Ptr<IZylContact>(tall))->isVisible());

    // Lays out the same filtered list in one walk, as the reference for the sliced result. Both
    // are read with the time line at its end, so no half-way positions are compared.
    model->arrange();
    model->timeLine()->setCurrentTime(model->timeLine()->duration());
    EXPECT_EQ(places(), sliced);
}

TEST_F(LayoutTest, APassThatMovesNothingLeavesTheTimeLineAtRestAndTheEntriesInPlace)
{
    CListGroup* const friends = world.addGroup(QStringLiteral("Друзья"));
    addMany(friends, 20);
    build();
    CListZylContact* const last = friends->m_zylContacts.back();
    QPointF const place = at(last);
    // Nothing has changed since build(), so the pass finds every entry already in its place and
    // has no reason to start the time line.
    model->deferredRefresh();
    model->runDeferredPass();
    EXPECT_EQ(model->timeLine()->state(), QTimeLine::NotRunning);
    EXPECT_EQ(at(last), place);

    // The scene's rectangle follows a list that got shorter without a
    // move, and a real move still glides.
    world.addZylContact(QStringLiteral("zzz"), ContactStatus::Offline, { friends });
    CContactListWorld::childrenChanged(friends);
    settle();
    // Settles once more, so that a pass asked for during the first round is done before the height
    // is read.
    settle();
    qreal const longer = view->sceneRect().height();
    // Hiding the offline contact takes away the end of the list and moves no other entry. The
    // scene has to shrink although no animation runs to do it at its end.
    model->setOfflinesVisible(false);
    CContactListWorld::processQueuedSignals();
    model->runDeferredPass();
    EXPECT_EQ(model->timeLine()->state(), QTimeLine::NotRunning);
    EXPECT_LT(view->sceneRect().height(), longer);
    model->setViewType(NContactList::BriefView);
    model->arrange();
    EXPECT_EQ(model->timeLine()->state(), QTimeLine::Running);
}

TEST_F(LayoutTest, AGroupThatAppearsAsksForOneMoreRefresh)
{
    CListGroup* const friends = world.addGroup(QStringLiteral("Друзья"));
    world.addGroup(QStringLiteral("Пусто"));
    world.addZylContact(QStringLiteral("Анна"), ContactStatus::Online, { friends });
    build();
    // Hides the group without contacts, so that showing empty groups again makes exactly one
    // header appear.
    model->setEmptyGroupsVisible(false);
    settle();
    int const refreshes = model->frameCalls().deferredRefresh;
    model->arrange();
    EXPECT_EQ(model->frameCalls().deferredRefresh, refreshes) << "nothing appeared";

    model->setEmptyGroupsVisible(true);
    // The count is read with no pass run in between, so the request has to come from this call
    // itself.
    EXPECT_EQ(model->frameCalls().deferredRefresh, refreshes + 1);
    EXPECT_TRUE(model->isDeferredPassPending());
}

TEST_F(LayoutTest, EnsureVisibleOfAGroupSelectsItScrollsToItAndOpensItsCaptionEditor)
{
    QList<CListGroup*> groups;
    for (int i = 0; i < 30; ++i)
        groups << world.addGroup(QStringLiteral("Группа %1").arg(i, 2, 10, QLatin1Char('0')));
    // Thirty headers of 18 make 540, far more than the view's 100, and the last one starts at 29 *
    // 18 = 522. It can be shown only by scrolling. The scroll bar is hidden but still keeps its
    // value.
    build(300, 100);
    // Brings the scene's rectangle up to date first, as the view's scroll range comes from it.
    model->correctSceneRect();
    CListGroup* const last = groups.last();

    model->ensureVisible(Ptr<ISmartObject>(last));
    auto* const header
        = qobject_cast<NContactList::CGroupItem*>(model->item(Ptr<IZylContactGroup>(last)))->groupGraphicsItem();
    EXPECT_TRUE(header->isSelected());
    EXPECT_EQ(model->selection(), QList<Ptr<ISmartObject>>({ Ptr<ISmartObject>(last) }));
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(header->captionEditItem());
}

TEST_F(LayoutTest, EnsureVisibleOpensAZylContactThatIsBeingMergedWithoutFailing)
{
    CListGroup* const friends = world.addGroup(QStringLiteral("Друзья"));
    CListZylContact* const anna
        = world.addZylContact(QStringLiteral("Анна"), ContactStatus::Online, { friends }, { "1" });
    build();
    auto* const item = qobject_cast<CZylContactItem*>(model->item(Ptr<IZylContact>(anna)));
    model->setExpanded(item, true);
    // The press is made by hand and given straight to the handler, so the merge starts without a
    // real click on the view.
    QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
    press.setButton(Qt::LeftButton);
    item->zylContactGraphicsItem()->onMergedClick(&press);
    // The checks after ensureVisible() mean something only if a merge is really under way, so the
    // test stops here otherwise.
    ASSERT_TRUE(item->zylContactGraphicsItem()->isMerging());

    // Must select the contact while leaving both the merge and the expanded state as they were.
    model->ensureVisible(Ptr<ISmartObject>(anna));
    EXPECT_TRUE(item->zylContactGraphicsItem()->isMerging());
    EXPECT_TRUE(item->isExpanded());
    EXPECT_TRUE(item->graphicsItem()->isSelected());
}

} // namespace
