#include "ui/contactlist/fakes/friends_list_test.h"

#include "items/item.h"
#include "items/zylcontactitem.h"
#include "model.h"

#include <weftline/application/time_seam.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGraphicsView>

#include <algorithm>
#include <vector>

namespace {

using NContactList::CItem;
using NContactList::CModel;

// A keystroke's filter over the model's own entries, as the event loop
// runs it: the deferred timer is stretched so that only the keystroke's
// own pass can show a result.
class FilterPassTest : public FriendsListTest
{
protected:
    // The event loop's turns of one keystroke; the deferred timer never
    // fires within them.
    static void typeAndWait(CModel& a_model, QString const& a_filter)
    {
        timeSeam::CScopedScale const never(1000);
        a_model.setNameFilter(a_filter);
        for (int turn = 0; turn < kTurns; ++turn)
            QCoreApplication::processEvents();
    }

    // The turns after a change, until the deferred work it asked for is
    // done, with the list's own timers shortened.
    static void settle(CModel& a_model)
    {
        timeSeam::CScopedScale const quick(0.05);
        CContactListWorld::processQueuedSignals();
        for (int turn = 0; turn < kTurns || (a_model.isDeferredPassPending() && turn < kSettleTurns); ++turn)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    static constexpr int kTurns = 20;
    static constexpr int kSettleTurns = 2000;
};

TEST_F(FilterPassTest, AKeystrokeShowsItsResultWithinTheNextTurnsOfTheEventLoop)
{
    world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends }, { "100" });
    world.addZylContact(QStringLiteral("Пётр"), ContactStatus::Online, { friends }, { "12ab34" });
    auto const model = shownModel();
    int const arranged = model->frameCalls().arrange;

    typeAndWait(*model, QStringLiteral("AB"));

    EXPECT_EQ(shownUnder(friendsItem(*model)), QStringList({ "Пётр" }));
    EXPECT_GT(model->frameCalls().arrange, arranged) << "laid out";
    EXPECT_FALSE(model->isDeferredPassPending()) << "no refresh left to wait for";
}

TEST_F(FilterPassTest, AKeystrokeThatShowsAndHidesNothingLeavesTheLayoutAlone)
{
    world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends }, { "100" });
    world.addZylContact(QStringLiteral("Пётр"), ContactStatus::Online, { friends }, { "200" });
    auto const model = shownModel();
    typeAndWait(*model, QStringLiteral("и"));
    int const arranged = model->frameCalls().arrange;

    typeAndWait(*model, QStringLiteral("ив"));

    EXPECT_EQ(shownUnder(friendsItem(*model)), QStringList({ "Иван" }));
    EXPECT_FALSE(model->isFilterPassPending());
    EXPECT_EQ(model->frameCalls().arrange, arranged);
}

TEST_F(FilterPassTest, AGroupHiddenAsEmptyComesBackWithItsEntriesAtOnce)
{
    world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends });
    auto const model = shownModel();
    model->setEmptyGroupsVisible(false);
    typeAndWait(*model, QStringLiteral("zz"));
    ASSERT_FALSE(friendsItem(*model)->isVisible());

    typeAndWait(*model, QStringLiteral("ив"));

    EXPECT_TRUE(friendsItem(*model)->isVisible());
    EXPECT_EQ(shownUnder(friendsItem(*model)), QStringList({ "Иван" }));
    EXPECT_FALSE(model->isDeferredPassPending()) << "no second pass to show them";
}

// "fyo" finds both Fyodors, the one in a closed group too: that group
// stands open while the filter is set, and closed again once it is
// cleared, as the user left it, whose saved expansion never changes.
TEST_F(FilterPassTest, AFilterOpensTheClosedGroupsHoldingHitsAndTheClearedFilterClosesThemAgain)
{
    CListGroup* const general = world.addGroup(QStringLiteral("General"));
    CListGroup* const work = world.addGroup(QStringLiteral("Work"));
    world.addZylContact(QStringLiteral("Fyodor"), ContactStatus::Online, { friends });
    world.addZylContact(QStringLiteral("Fyodor Ivanov"), ContactStatus::Online, { general });
    world.addZylContact(QStringLiteral("Anna"), ContactStatus::Online, { general });
    world.addZylContact(QStringLiteral("Boris"), ContactStatus::Online, { work });
    auto const model = shownModel();
    CItem* const generalItem = model->item(Ptr<IZylContactGroup>(general));
    CItem* const workItem = model->item(Ptr<IZylContactGroup>(work));
    ASSERT_FALSE(generalItem->isExpanded());

    for (QString const& filter : { QStringLiteral("fyo"), QStringLiteral("FYO") }) {
        SCOPED_TRACE(filter.toStdString());
        typeAndWait(*model, filter);
        EXPECT_EQ(shownUnder(friendsItem(*model)), QStringList({ "Fyodor" }));
        EXPECT_TRUE(generalItem->isExpanded());
        EXPECT_EQ(shownUnder(generalItem), QStringList({ "Fyodor Ivanov" }));
        EXPECT_FALSE(workItem->isExpanded()) << "no hits there";
        EXPECT_FALSE(model->isExpanded(generalItem)) << "the saved expansion stays";
        EXPECT_FALSE(model->noHitsLine() && model->noHitsLine()->isVisible());
    }

    typeAndWait(*model, QString());

    EXPECT_FALSE(generalItem->isExpanded());
    EXPECT_TRUE(shownUnder(generalItem).isEmpty());
    EXPECT_TRUE(friendsItem(*model)->isExpanded());
    EXPECT_EQ(shownUnder(friendsItem(*model)), QStringList({ "Fyodor" }));
}

// While a filter is set, a contact that comes to match counts its group's
// hits again: the group shows and opens without another keystroke, and
// closes and hides again when its last hit goes.
TEST_F(FilterPassTest, AContactThatComesToMatchWhileFilteredShowsItsGroupOpenUntilItsLastHitGoes)
{
    enum class Change
    {
        ComesOnline,
        IsAdded,
        IsRenamed
    };
    for (Change const change : { Change::ComesOnline, Change::IsAdded, Change::IsRenamed }) {
        SCOPED_TRACE(int(change));
        CListGroup* const work = world.addGroup(QStringLiteral("Работа %1").arg(int(change)));
        world.addZylContact(QStringLiteral("Boris"), ContactStatus::Online, { work });
        CListZylContact* vera = nullptr;
        if (change == Change::ComesOnline)
            vera = world.addZylContact(QStringLiteral("Vera"), ContactStatus::Offline, { work });
        else if (change == Change::IsRenamed)
            vera = world.addZylContact(QStringLiteral("Anna"), ContactStatus::Online, { work });
        auto const model = shownModel();
        model->setOfflinesVisible(false);
        model->setEmptyGroupsVisible(false);
        typeAndWait(*model, QStringLiteral("ver"));
        CItem* const workItem = model->item(Ptr<IZylContactGroup>(work));
        ASSERT_FALSE(workItem->isVisible());

        switch (change) {
        case Change::ComesOnline:
            vera->m_status = ContactStatus::Online;
            CContactListWorld::propertiesChanged(vera);
            break;
        case Change::IsAdded:
            vera = world.addZylContact(QStringLiteral("Vera"), ContactStatus::Online, { work });
            CContactListWorld::childrenChanged(work);
            break;
        case Change::IsRenamed:
            vera->m_caption = QStringLiteral("Vera");
            CContactListWorld::propertiesChanged(vera);
            break;
        }
        settle(*model);

        EXPECT_TRUE(workItem->isVisible());
        EXPECT_TRUE(workItem->isExpanded());
        EXPECT_EQ(shownUnder(workItem), QStringList({ "Vera" }));

        vera->m_caption = QStringLiteral("Zoe");
        CContactListWorld::propertiesChanged(vera);
        settle(*model);

        EXPECT_FALSE(workItem->isVisible()) << "its last hit went";
        EXPECT_FALSE(workItem->isExpanded());
    }
}

// A filter without hits says so in the list, below the headers that stay,
// and the line goes with the next filter that finds something.
TEST_F(FilterPassTest, AFilterWithoutHitsSaysSoInTheListUntilOneFindsAgain)
{
    world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { friends });
    auto const model = shownModel();

    typeAndWait(*model, QStringLiteral("zz"));

    ASSERT_TRUE(model->noHitsLine());
    EXPECT_TRUE(model->noHitsLine()->isVisible());
    EXPECT_EQ(model->noHitsLine()->text(), QStringLiteral("Ничего не найдено"));
    EXPECT_GE(model->noHitsLine()->y(), friendsItem(*model)->graphicsItem()->sceneBoundingRect().bottom());
    EXPECT_GE(model->totalHeight(), model->noHitsLine()->sceneBoundingRect().bottom());

    typeAndWait(*model, QStringLiteral("ив"));

    EXPECT_FALSE(model->noHitsLine()->isVisible());
    EXPECT_EQ(shownUnder(friendsItem(*model)), QStringList({ "Иван" }));
}

TEST_F(FilterPassTest, AGrowingFilterStillTestsTheEntriesThatChanged)
{
    world.addZylContact(QStringLiteral("Anna"), ContactStatus::Online, { friends });
    CListZylContact* const boris = world.addZylContact(QStringLiteral("Boris"), ContactStatus::Online, { friends });
    auto const model = shownModel();
    typeAndWait(*model, QStringLiteral("a"));
    ASSERT_EQ(shownUnder(friendsItem(*model)), QStringList({ "Anna" }));

    boris->m_caption = QStringLiteral("Alla");
    CContactListWorld::propertiesChanged(boris);
    CContactListWorld::processQueuedSignals();
    typeAndWait(*model, QStringLiteral("al"));

    EXPECT_EQ(shownUnder(friendsItem(*model)), QStringList({ "Alla" }));
}

// The folded caption is made at the first filter and kept in step from then
// on: a contact renamed before any filter, or after one was cleared, is found
// by its new caption whatever the case.
TEST_F(FilterPassTest, AContactRenamedWhileUnfilteredIsFoundByItsNewCaption)
{
    for (QString const& earlierFilter : { QString(), QStringLiteral("b") }) {
        SCOPED_TRACE(earlierFilter.toStdString());
        CListGroup* const group = world.addGroup(QStringLiteral("Группа ") + earlierFilter);
        world.addZylContact(QStringLiteral("Anna"), ContactStatus::Online, { group });
        CListZylContact* const boris = world.addZylContact(QStringLiteral("Boris"), ContactStatus::Online, { group });
        auto const model = world.makeGroupsModel(group);
        model->runDeferredPass();
        if (!earlierFilter.isEmpty()) {
            typeAndWait(*model, earlierFilter);
            typeAndWait(*model, QString());
        }

        boris->m_caption = QStringLiteral("Alla");
        CContactListWorld::propertiesChanged(boris);
        CContactListWorld::processQueuedSignals();
        typeAndWait(*model, QStringLiteral("aL"));

        EXPECT_EQ(shownUnder(model->item(Ptr<IZylContactGroup>(group))), QStringList({ "Alla" }));
    }
}

// An unfiltered list never reads the uins: the first keystroke that asks
// for them reads each entry's, and finds a contact by one.
TEST_F(FilterPassTest, TheFirstKeystrokeFindsAContactByAUinNeverReadBefore)
{
    world.addZylContact(QStringLiteral("Anna"), ContactStatus::Online, { friends }, { QStringLiteral("100") });
    world.addZylContact(QStringLiteral("Boris"), ContactStatus::Online, { friends }, { QStringLiteral("200") });
    auto const model = shownModel();
    typeAndWait(*model, QStringLiteral("20"));

    EXPECT_EQ(shownUnder(friendsItem(*model)), QStringList({ "Boris" }));
}

// Once read, the uins follow the merged contact's own signals, also while
// the list is not filtered: a protocol contact that joins then is found by
// the next keystroke.
TEST_F(FilterPassTest, AUinThatJoinedWhileUnfilteredIsFoundByTheNextKeystroke)
{
    world.addZylContact(QStringLiteral("Anna"), ContactStatus::Online, { friends }, { QStringLiteral("100") });
    CListZylContact* const boris
        = world.addZylContact(QStringLiteral("Boris"), ContactStatus::Online, { friends }, { QStringLiteral("200") });
    CListZylContact* const away
        = world.addZylContact(QStringLiteral("Away"), ContactStatus::Online, {}, { QStringLiteral("777") });
    auto const model = shownModel();
    typeAndWait(*model, QStringLiteral("100"));
    ASSERT_EQ(shownUnder(friendsItem(*model)), QStringList({ "Anna" }));
    typeAndWait(*model, QString());

    CListContact* const joining = away->m_contacts.takeFirst();
    joining->m_zylContact = boris;
    boris->m_contacts.append(joining);
    CContactListWorld::childrenChanged(boris);
    CContactListWorld::processQueuedSignals();
    model->deferredRefresh();
    model->runDeferredPass();
    typeAndWait(*model, QStringLiteral("777"));

    EXPECT_EQ(shownUnder(friendsItem(*model)), QStringList({ "Boris" }));
}

// More entries than one slice takes, so that the pass spans turns of the
// event loop while the list changes under it.
TEST_F(FilterPassTest, EntriesRemovedBetweenSlicesLeaveThePassWhole)
{
    int const count = CModel::kFilterSliceEntries + CModel::kFilterSliceEntries / 2;
    QList<CListZylContact*> contacts;
    for (int i = 0; i < count; ++i)
        contacts << world.addZylContact(QStringLiteral("c%1").arg(i), ContactStatus::Online, { friends });
    auto const model = shownModel();

    model->setNameFilter(QStringLiteral("c1"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(model->isFilterPassPending()) << "the fixture spans more than one slice";
    for (int i = 0; i < count; i += 2) {
        world.leaveGroup(contacts.at(i), friends);
        model->unregZylContact(Ptr<IZylContact>(contacts.at(i)));
    }
    while (model->isFilterPassPending())
        QCoreApplication::processEvents();

    QStringList expected;
    for (int i = 1; i < count; i += 2) {
        if (contacts.at(i)->m_caption.contains(QStringLiteral("c1")))
            expected << contacts.at(i)->m_caption;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shownUnder(friendsItem(*model)), expected);
}

// A keystroke that stops the last one's layout half way lays the list out,
// though it shows and hides nothing more.
TEST_F(FilterPassTest, AKeystrokeThatStopsTheLastOnesLayoutLaysTheListOut)
{
    int const count = 3 * CModel::kFilterSliceEntries;
    for (int i = 0; i < count; ++i)
        world.addZylContact(QStringLiteral("%1c").arg(i), ContactStatus::Online, { friends });
    auto const model = shownModel();
    timeSeam::CScopedScale const never(1000);
    int const slices = model->frameCalls().placeSlices;
    model->setNameFilter(QStringLiteral("1c"));
    while (model->isFilterPassPending() && model->frameCalls().placeSlices == slices)
        QCoreApplication::processEvents();
    ASSERT_TRUE(model->isFilterPassPending()) << "the layout takes more than one slice";

    model->setNameFilter(QStringLiteral("1C"));
    while (model->isFilterPassPending())
        QCoreApplication::processEvents();
    // The rows of the shown entries, in the list's order.
    auto const rows = [&] {
        std::vector<double> shown;
        for (CItem* const child : friendsItem(*model)->children()) {
            if (child->isVisible())
                shown.push_back(child->asZylContactItem()->entryPos().y());
        }
        return shown;
    };
    std::vector<double> const afterKeystrokes = rows();
    model->arrange();
    model->timeLine()->setCurrentTime(model->timeLine()->duration());
    EXPECT_EQ(afterKeystrokes, rows());
    EXPECT_EQ(int(afterKeystrokes.size()), count / 10);
}

// The view keeps its last frame while the changes are made, and paints
// again when the pass ends or its model goes.
TEST_F(FilterPassTest, TheViewPaintsAgainAfterThePassAndWhenItsModelGoesInTheMiddle)
{
    for (int i = 0; i < CModel::kFilterSliceEntries + 1; ++i)
        world.addZylContact(QStringLiteral("c%1").arg(i), ContactStatus::Online, { friends });
    QGraphicsView view(&world.scene);
    for (bool const finished : { true, false }) {
        SCOPED_TRACE(finished ? "finished" : "model gone");
        auto model = shownModel();
        model->setNameFilter(finished ? QStringLiteral("zz") : QStringLiteral("c1"));
        for (int turn = 0; turn < kTurns && view.viewport()->updatesEnabled(); ++turn)
            QCoreApplication::processEvents();
        ASSERT_FALSE(view.viewport()->updatesEnabled()) << "frozen while the changes are made";
        ASSERT_TRUE(model->isFilterPassPending());
        if (finished) {
            while (model->isFilterPassPending())
                QCoreApplication::processEvents();
        } else {
            model.reset();
        }
        EXPECT_TRUE(view.viewport()->updatesEnabled());
    }
}

// A contact that comes to match between two slices of a keystroke's pass,
// after the pass tested it, still counts as a hit of its group.
TEST_F(FilterPassTest, AContactThatComesOnlineBetweenTheSlicesOfAPassShowsItsGroup)
{
    CListZylContact* const vera = world.addZylContact(QStringLiteral("Vera"), ContactStatus::Offline, { friends });
    int const count = CModel::kFilterSliceEntries + CModel::kFilterSliceEntries / 2;
    for (int i = 0; i < count; ++i)
        world.addZylContact(QStringLiteral("zz%1").arg(i), ContactStatus::Offline, { friends });
    auto const model = shownModel();
    model->setOfflinesVisible(false);
    model->setEmptyGroupsVisible(false);
    settle(*model);

    model->setNameFilter(QStringLiteral("ver"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(model->isFilterPassPending()) << "the fixture spans more than one slice";
    vera->m_status = ContactStatus::Online;
    CContactListWorld::propertiesChanged(vera);
    while (model->isFilterPassPending())
        QCoreApplication::processEvents();
    settle(*model);

    EXPECT_TRUE(friendsItem(*model)->isVisible());
    EXPECT_EQ(shownUnder(friendsItem(*model)), QStringList({ "Vera" }));
}

// A group whose last hit is taken out of it while a filter is set hides as
// it does when that hit is renamed away; the hit's other group stays.
TEST_F(FilterPassTest, AGroupWhoseLastHitIsRemovedWhileFilteredHides)
{
    CListGroup* const work = world.addGroup(QStringLiteral("Работа"));
    CListGroup* const family = world.addGroup(QStringLiteral("Семья"));
    world.addZylContact(QStringLiteral("Boris"), ContactStatus::Online, { work });
    CListZylContact* const vera = world.addZylContact(QStringLiteral("Vera"), ContactStatus::Online, { work, family });
    auto const model = shownModel();
    model->setOfflinesVisible(false);
    model->setEmptyGroupsVisible(false);
    typeAndWait(*model, QStringLiteral("ver"));
    CItem* const workItem = model->item(Ptr<IZylContactGroup>(work));
    CItem* const familyItem = model->item(Ptr<IZylContactGroup>(family));
    ASSERT_TRUE(workItem->isVisible());

    world.leaveGroup(vera, work);
    model->unregZylContact(Ptr<IZylContact>(vera), workItem);
    settle(*model);

    EXPECT_EQ(shownUnder(workItem), QStringList());
    EXPECT_FALSE(workItem->isVisible()) << "its last hit went";
    EXPECT_TRUE(familyItem->isVisible());
    EXPECT_EQ(shownUnder(familyItem), QStringList({ "Vera" }));
}

// A contact in three groups that comes online while a filter is set shows
// each of its groups.
TEST_F(FilterPassTest, AContactInThreeGroupsThatComesOnlineWhileFilteredShowsThemAll)
{
    QList<CListGroup*> const groups { world.addGroup(QStringLiteral("Работа")), world.addGroup(QStringLiteral("Семья")),
        world.addGroup(QStringLiteral("Спорт")) };
    CListZylContact* const vera = world.addZylContact(QStringLiteral("Vera"), ContactStatus::Offline, groups);
    for (CListGroup* const group : groups)
        world.addZylContact(QStringLiteral("Boris"), ContactStatus::Online, { group });
    auto const model = shownModel();
    model->setOfflinesVisible(false);
    model->setEmptyGroupsVisible(false);
    typeAndWait(*model, QStringLiteral("ver"));

    vera->m_status = ContactStatus::Online;
    CContactListWorld::propertiesChanged(vera);
    settle(*model);

    for (CListGroup* const group : groups) {
        CItem* const groupItem = model->item(Ptr<IZylContactGroup>(group));
        EXPECT_TRUE(groupItem->isVisible()) << group->m_caption.toStdString();
        EXPECT_EQ(shownUnder(groupItem), QStringList({ "Vera" }));
    }
}

// A contact in three groups that comes to match or stops matching at any
// turn of a keystroke's sliced pass shows or hides each of its groups once
// the pass has ended: while it tests the entries before hers or after them,
// makes its changes or lays the list out, and when a keystroke follows.
TEST_F(FilterPassTest, AContactInThreeGroupsThatChangesAtAnyTurnOfAPassShowsOrHidesThemAll)
{
    CListGroup* const crowd = world.addGroup(QStringLiteral("Все"));
    for (int i = 0; i < CModel::kFilterSliceEntries + CModel::kFilterSliceEntries / 2; ++i)
        world.addZylContact(QStringLiteral("zz%1").arg(i), ContactStatus::Online, { crowd });
    QList<CListGroup*> const groups { friends, world.addGroup(QStringLiteral("Работа")),
        world.addGroup(QStringLiteral("Семья")) };
    CListZylContact* const vera = world.addZylContact(QStringLiteral("Vera"), ContactStatus::Offline, groups);
    struct Case
    {
        char const* what;
        ContactStatus statusBefore;
        QString captionBefore;
        ContactStatus statusAfter;
        QString captionAfter;
        QString nextFilter;
        bool hit;
    };
    Case const cases[] = {
        { "comes online", ContactStatus::Offline, "Vera", ContactStatus::Online, "Vera", {}, true },
        { "goes offline", ContactStatus::Online, "Vera", ContactStatus::Offline, "Vera", {}, false },
        { "is renamed to match", ContactStatus::Online, "Anna", ContactStatus::Online, "Vera", {}, true },
        { "comes online, a keystroke follows", ContactStatus::Offline, "Vera", ContactStatus::Online, "Vera", "vera",
            true },
        { "goes offline, a keystroke follows", ContactStatus::Online, "Vera", ContactStatus::Offline, "Vera", "vera",
            false },
    };
    for (Case const& c : cases) {
        int turns = 0;
        for (;; ++turns) {
            SCOPED_TRACE(testing::Message() << c.what << " after " << turns << " turns");
            vera->m_status = c.statusBefore;
            vera->m_caption = c.captionBefore;
            auto const model = shownModel();
            model->setOfflinesVisible(false);
            model->setEmptyGroupsVisible(false);
            settle(*model);

            model->setNameFilter(QStringLiteral("ver"));
            for (int turn = 0; turn < turns; ++turn)
                QCoreApplication::processEvents();
            if (!model->isFilterPassPending())
                break;
            vera->m_status = c.statusAfter;
            vera->m_caption = c.captionAfter;
            CContactListWorld::propertiesChanged(vera);
            if (!c.nextFilter.isEmpty()) {
                QCoreApplication::processEvents();
                model->setNameFilter(c.nextFilter);
            }
            while (model->isFilterPassPending())
                QCoreApplication::processEvents();
            settle(*model);

            for (CListGroup* const group : groups) {
                CItem* const groupItem = model->item(Ptr<IZylContactGroup>(group));
                EXPECT_EQ(groupItem->isVisible(), c.hit) << group->m_caption.toStdString();
                EXPECT_EQ(groupItem->isExpanded(), c.hit) << group->m_caption.toStdString();
                EXPECT_EQ(shownUnder(groupItem), c.hit ? QStringList({ "Vera" }) : QStringList());
            }
        }
        EXPECT_GT(turns, 1) << c.what << ": the pass spans turns";
    }
}

// A group the user closed by hand while a filter is set shows none of its
// entries, yet holds its hits: when the last one stops matching, the group
// hides as an open one does.
TEST_F(FilterPassTest, AGroupClosedByHandWhileFilteredHidesWhenItsLastHitGoes)
{
    CListZylContact* const vera = world.addZylContact(QStringLiteral("Vera"), ContactStatus::Online, { friends });
    auto const model = shownModel();
    model->setOfflinesVisible(false);
    model->setEmptyGroupsVisible(false);
    typeAndWait(*model, QStringLiteral("ver"));
    CItem* const group = friendsItem(*model);
    ASSERT_TRUE(group->isVisible());
    model->setExpanded(group, false);
    settle(*model);
    ASSERT_TRUE(group->isVisible());

    vera->m_caption = QStringLiteral("Anna");
    CContactListWorld::propertiesChanged(vera);
    settle(*model);

    EXPECT_FALSE(group->isVisible()) << "its last hit went";
}

// A burst of status changes that takes a group's hits one by one, in the
// order of its entries, counts the group's other hits once for the burst:
// counted at each change, the walks would grow with the square of the
// group. The group stays while a hit is left and hides with the last.
TEST_F(FilterPassTest, ABurstThatTakesAGroupsHitsCountsTheRestOncePerBurst)
{
    int const count = 3000;
    QList<CListZylContact*> crowd;
    for (int i = 0; i < count; ++i)
        crowd.append(world.addZylContact(QStringLiteral("zz%1").arg(i), ContactStatus::Online, { friends }));
    auto const model = shownModel();
    model->setOfflinesVisible(false);
    model->setEmptyGroupsVisible(false);
    typeAndWait(*model, QStringLiteral("zz"));
    CItem* const group = friendsItem(*model);
    ASSERT_TRUE(group->isVisible());

    int const looks = model->frameCalls().hitCountLooks;
    for (CListZylContact* const contact : crowd.mid(0, count - 1)) {
        contact->m_status = ContactStatus::Offline;
        CContactListWorld::propertiesChanged(contact);
    }
    settle(*model);
    EXPECT_LE(model->frameCalls().hitCountLooks - looks, 2 * count) << "the group counted once, not at each change";
    EXPECT_TRUE(group->isVisible());
    EXPECT_EQ(shownUnder(group), QStringList({ QStringLiteral("zz%1").arg(count - 1) }));

    crowd.back()->m_status = ContactStatus::Offline;
    CContactListWorld::propertiesChanged(crowd.back());
    settle(*model);
    EXPECT_FALSE(group->isVisible()) << "its last hit went";
}

} // namespace
