#include "ui/contactlist/fakes/contactlist_world.h"

#include "items/item.h"
#include "items/zylcontactitem.h"
#include "model.h"

#include <weftline/application/time_seam.h>
#include <zyl/controls/zylmenu.h>
#include <zyl/kernel/icontact.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QTest>
#include <QTimeLine>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using NContactList::CItem;
using NContactList::CModel;

// The deferred pass as the timer runs it, shown in a view, over a list
// whose filter ends near the end of its third slice: the sort's keys are
// taken in that slice and the next.
class DeferredPassTest : public testing::Test
{
protected:
    static constexpr int kContacts = 3 * CModel::kDeferredSliceWork / CModel::kDeferredFilterCost - 100;

    DeferredPassTest()
        : view(&world.scene)
    {
        world.useSettings();
        groups = { world.addGroup(QStringLiteral("Друзья")), world.addGroup(QStringLiteral("Работа")) };
        // Added in the reverse of their order: the first sort has work.
        for (int i = kContacts; i > 0; --i)
            contacts.append(world.addZylContact(QStringLiteral("c%1").arg(i, 5, 10, QLatin1Char('0')),
                i % 2 ? ContactStatus::Online : ContactStatus::Offline, { groups.at(i % 2) }));
        view.resize(300, 600);
        view.show();
        model = world.makeModel();
        CContactListWorld::showGroups(*model);
        for (CListGroup* const group : groups)
            model->setExpanded(groupItem(group), true);
        model->setOfflinesVisible(false);
        CContactListWorld::processQueuedSignals();
        model->runDeferredPass();
        endMoves();
    }

    CItem* groupItem(CListGroup* a_group) const { return model->item(Ptr<IZylContactGroup>(a_group)); }

    void endMoves() const { model->timeLine()->setCurrentTime(model->timeLine()->duration()); }

    // Every third contact changes its status and its name, which moves it
    // among the others and shows or hides it; then a refresh is asked for.
    void changeEveryThird()
    {
        for (int i = 0; i < contacts.size(); i += 3) {
            CListZylContact* const zylContact = contacts.at(i);
            bool const online = zylContact->m_status == ContactStatus::Online;
            zylContact->m_status = online ? ContactStatus::Offline : ContactStatus::Online;
            zylContact->m_caption = QStringLiteral("b") + zylContact->m_caption;
        }
        model->deferredRefresh();
    }

    // Turns of the event loop until the timer's pass has taken a slice.
    void untilSlices(int a_slices) const
    {
        timeSeam::CScopedScale const soon(0.005);
        while (model->frameCalls().deferredSlices < a_slices)
            QCoreApplication::processEvents();
    }

    // Each group's entries in their order, whether shown and where.
    std::vector<std::string> placement() const
    {
        std::vector<std::string> rows;
        for (CListGroup* const group : groups) {
            for (CItem* const child : groupItem(group)->children()) {
                auto* const entry = child->asZylContactItem();
                QPointF const at = entry->entryPos();
                rows.push_back(QStringLiteral("%1 %2 %3,%4")
                                   .arg(entry->zylContact()->caption())
                                   .arg(entry->isVisible())
                                   .arg(at.x())
                                   .arg(at.y())
                                   .toStdString());
            }
        }
        return rows;
    }

    // The placement once the pass's moves have ended, and what a pass at
    // once over the same objects makes of it.
    void expectAsAPassAtOnce()
    {
        endMoves();
        std::vector<std::string> const sliced = placement();
        model->deferredRefresh();
        model->runDeferredPass();
        endMoves();
        EXPECT_EQ(sliced, placement());
    }

    CContactListWorld world;
    QGraphicsView view;
    QList<CListGroup*> groups;
    QList<CListZylContact*> contacts;
    std::unique_ptr<CModel> model;
};

// The view shows the last placement until the pass has ended, each turn
// takes no more than a slice's work, and the list comes out as the pass at
// once leaves it.
TEST_F(DeferredPassTest, TheTimersPassTakesTurnsOfBoundedWorkAndEndsWhereAPassAtOnceWould)
{
    changeEveryThird();
    int const first = model->frameCalls().deferredSlices + 1;
    untilSlices(first);
    ASSERT_TRUE(model->isDeferredPassPending()) << "more than one turn";
    EXPECT_FALSE(view.viewport()->updatesEnabled()) << "the views keep their last frame";

    {
        timeSeam::CScopedScale const soon(0.005);
        while (!view.viewport()->updatesEnabled())
            QCoreApplication::processEvents();
    }

    EXPECT_GE(model->frameCalls().deferredSlices - first, 3) << "the filter and the sort take four slices";
    EXPECT_LE(model->frameCalls().largestDeferredSlice, CModel::kDeferredSliceWork);
    expectAsAPassAtOnce();
}

// A keystroke in the middle of the pass takes the layout over, the view
// still keeping its last frame, and the pass comes again after it.
TEST_F(DeferredPassTest, AKeystrokeInTheMiddleOfThePassLaysOutBoth)
{
    changeEveryThird();
    untilSlices(model->frameCalls().deferredSlices + 1);
    ASSERT_TRUE(model->isDeferredPassPending());

    model->setNameFilter(QStringLiteral("c0"));
    {
        timeSeam::CScopedScale const soon(0.005);
        while (model->isFilterPassPending()) {
            ASSERT_FALSE(view.viewport()->updatesEnabled()) << "no frame of either pass half done";
            QCoreApplication::processEvents();
        }
        while (model->isDeferredPassPending())
            QCoreApplication::processEvents();
    }

    EXPECT_TRUE(view.viewport()->updatesEnabled());
    expectAsAPassAtOnce();
}

// A contact moved to another group takes its place among that group's
// entries at once; the next pass lays the list out without a refresh,
// which would filter and sort every entry.
TEST_F(DeferredPassTest, AContactMovedToAnotherGroupTakesItsPlaceThereWithoutARefresh)
{
    struct Case
    {
        char const* caption;
        ContactStatus status;
    };
    for (Case const& c : { Case { "c00004b", ContactStatus::Online }, Case { "a", ContactStatus::Online },
             Case { "c99999", ContactStatus::Offline } }) {
        SCOPED_TRACE(c.caption);
        CListZylContact* const moved = contacts.at(1);
        CListGroup* const from = moved->m_groups.first();
        CListGroup* const to = groups.at(from == groups.first() ? 1 : 0);
        moved->m_caption = QString::fromLatin1(c.caption);
        moved->m_status = c.status;
        model->runDeferredPass();
        int const refreshes = model->frameCalls().deferredRefresh;

        world.leaveGroup(moved, from);
        moved->m_groups.append(to);
        to->m_zylContacts.append(moved);
        CContactListWorld::childrenChanged(from);
        CContactListWorld::childrenChanged(to);
        CContactListWorld::processQueuedSignals();
        // The groups' passes walk their members a slice a turn; posted
        // events alone, so that no timer runs the layout meanwhile.
        while (model->isGroupPassPending())
            QCoreApplication::sendPostedEvents();

        EXPECT_EQ(model->frameCalls().deferredRefresh, refreshes);
        EXPECT_TRUE(model->isDeferredPassPending()) << "laid out with the next pass";
        model->runDeferredPass();
        // In its place as a sort puts it.
        expectAsAPassAtOnce();
    }
}

// A contact whose status changes takes its place by its new key with the
// next pass, which sorts nothing else.
TEST_F(DeferredPassTest, AContactWhoseStatusChangesTakesItsPlaceByKeyWithoutARefresh)
{
    for (ContactStatus const status : { ContactStatus::Online, ContactStatus::Offline }) {
        SCOPED_TRACE(status.toString().toStdString());
        CListZylContact* const changed = contacts.at(status == ContactStatus::Online ? 0 : 1);
        ASSERT_NE(changed->m_status, status);
        model->runDeferredPass();
        int const refreshes = model->frameCalls().deferredRefresh;
        int const keyChanges = model->frameCalls().keyChanges;

        changed->m_status = status;
        CContactListWorld::propertiesChanged(changed);
        CContactListWorld::processQueuedSignals();

        EXPECT_EQ(model->frameCalls().deferredRefresh, refreshes);
        EXPECT_EQ(model->frameCalls().keyChanges, keyChanges + 1);
        model->runDeferredPass();
        // In its place as a sort puts it.
        expectAsAPassAtOnce();
    }
}

// At a sign-on the contacts' nicknames and statuses come in one by one: each
// change of what the order reads moves the entry to its place, whether or
// not its status colour changes with it.
TEST_F(DeferredPassTest, AContactWhoseNameOrStatusOfTheSameColourChangesTakesItsPlace)
{
    // The online contacts, first and last by name.
    QList<CListZylContact*> online;
    for (CListZylContact* const zylContact : contacts)
        if (zylContact->m_status == ContactStatus::Online)
            online.prepend(zylContact);
    struct Case
    {
        char const* name;
        CListZylContact* zylContact;
        std::function<void(CListZylContact*)> change;
    };
    Case const cases[] = {
        { "a nickname after the number", online.first(),
            [](CListZylContact* a_zylContact) { a_zylContact->m_caption = QStringLiteral("zz"); } },
        { "free for chat after online", online.last(),
            [](CListZylContact* a_zylContact) { a_zylContact->m_status = ContactStatus::FreeForChat; } },
    };
    for (Case const& change : cases) {
        SCOPED_TRACE(change.name);
        CListZylContact* const changed = change.zylContact;
        QString const caption = changed->m_caption;
        model->runDeferredPass();
        change.change(changed);
        CContactListWorld::propertiesChanged(changed);
        CContactListWorld::processQueuedSignals();
        model->runDeferredPass();
        expectAsAPassAtOnce();
        changed->m_status = ContactStatus::Online;
        changed->m_caption = caption;
        model->deferredRefresh();
        model->runDeferredPass();
    }
}

// The list's contacts register at a sign-on each with a refresh asked for,
// and a layout at once (a group opened, the sync panel's room) follows: the
// sort still comes with the timer's pass, or the rows stay in the order they
// came in until the next change.
TEST_F(DeferredPassTest, ALayoutAtOnceLeavesTheSortAskedForToTheTimersPass)
{
    for (int i = 0; i < 40; i += 3)
        contacts.at(i)->m_caption = QStringLiteral("a") + contacts.at(i)->m_caption;
    model->deferredRefresh();
    model->arrange();
    ASSERT_TRUE(model->isDeferredPassPending()) << "the sort asked for waits";
    untilSlices(model->frameCalls().deferredSlices + 1);
    QTRY_VERIFY(!model->isDeferredPassPending());
    expectAsAPassAtOnce();
}

// A contact opened for editing orders its own contacts at once and leaves
// the layout to the next pass: the list's other entries are not sorted
// again, which at 100,000 contacts held the window a quarter of a second.
TEST_F(DeferredPassTest, AContactOpenedForEditingOrdersItsOwnContactsAndLeavesTheLayoutToThePass)
{
    CListGroup* const online = groups.at(1);
    CListZylContact* const edited = world.addZylContact(
        QStringLiteral("c00000a"), ContactStatus::Online, { online }, { QStringLiteral("456"), QStringLiteral("123") });
    CContactListWorld::childrenChanged(online);
    {
        timeSeam::CScopedScale const soon(0.005);
        while (!model->isRegistered(Ptr<IZylContact>(edited)))
            QCoreApplication::processEvents();
    }
    model->runDeferredPass();
    endMoves();
    // A name changed without a word to the model: only a sort of every
    // entry would move it.
    CItem* const last = groupItem(online)->children().last();
    CListZylContact* const unsorted = *std::find_if(contacts.begin(), contacts.end(),
        [last](CListZylContact* a_one) { return Ptr<IZylContact>(a_one) == last->asZylContactItem()->zylContact(); });
    QString const caption = unsorted->m_caption;
    unsorted->m_caption = QStringLiteral("a");

    CItem* const entry = model->item(Ptr<IZylContact>(edited));
    QAction* edit = nullptr;
    for (QAction* const action : model->buildMenuForItem(entry)->actions())
        if (action->text() == QStringLiteral("&Редактировать"))
            edit = action;
    ASSERT_TRUE(edit);
    edit->trigger();

    EXPECT_EQ(model->expandedZylContact(), Ptr<IZylContact>(edited));
    QStringList uins;
    for (CItem* const child : entry->children())
        uins << dyn_cast<IContact>(child->link())->uin();
    EXPECT_EQ(uins, QStringList({ QStringLiteral("123"), QStringLiteral("456") }));
    EXPECT_EQ(groupItem(online)->children().last(), last) << "the other entries keep their order";
    EXPECT_TRUE(model->isDeferredPassPending()) << "laid out with the next pass";

    model->runDeferredPass();
    unsorted->m_caption = caption;
    expectAsAPassAtOnce();
}

} // namespace
