/*
 * Drives the contact list model as a user would and checks what comes of it. A test builds an
 * item's menu and triggers an entry by its visible text, or calls the model's handlers for clicks,
 * double clicks and renames directly. The results are read from the calls the fake account
 * records, from the requests, files and warnings the GUI core records, and from the model's own
 * tree and orders. Recorded calls pile up until they are taken, so a test empties them before the
 * step it wants to count. Contacts are added after the model is made, so tests that need their
 * items usually rebuild the tree first.
 */
#include "ui/contactlist/fakes/contactlist_world.h"

#include "graphicsitems/contactlistgraphicsitem.h"
#include "items/contactitem.h"
#include "items/groupitem.h"
#include "items/item.h"
#include "items/zylcontactitem.h"
#include "model.h"
#include "support/test_application.h"

#include <weftline/notification/notification_error.h>
#include <zyl/controls/zylmenu.h>
#include <zyl/popup/questionpopup.h>
#include <zyl/settings/settingnames.h>

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

namespace NErrors::NContactListCommandsTest {
ZYL_DECLARE_ERROR(captionTaken);
// %1 takes the argument given to the error: with "Служба" the user reads "Имя Служба уже занято".
// The leading # is not part of the text that is shown.
ZYL_DEFINE_ERROR(captionTaken, "#Имя %1 уже занято");
} // namespace NErrors::NContactListCommandsTest

namespace {

using NContactList::CContactItem;
using NContactList::CGroupItem;
using NContactList::CItem;
using NContactList::CModel;
using NContactList::CZylContactItem;

// The menu's entries as the user reads them, "-" for a separator and
// "text >" for a submenu.
QStringList menuEntries(QMenu* a_menu)
{
    // A null menu gives an empty list, so a menu that was not built shows up as a failed
    // comparison instead of a crash.
    QStringList entries;
    if (!a_menu)
        return entries;
    for (QAction* const action : a_menu->actions()) {
        if (action->isSeparator())
            entries << QStringLiteral("-");
        else if (action->menu())
            entries << action->text() + QStringLiteral(" >");
        else
            entries << action->text();
    }
    return entries;
}

// Compares the whole text, mnemonic & included, so a moved mnemonic counts as a missing entry. The
// " >" that menuEntries adds to submenus is not part of the action's text and must be left out
// here. The first match wins.
QAction* menuEntry(QMenu* a_menu, QString const& a_text)
{
    // A null menu is walked as an empty list and ends in the null result below, the same answer as
    // for a missing entry.
    for (QAction* const action : a_menu ? a_menu->actions() : QList<QAction*>()) {
        if (action->text() == a_text)
            return action;
    }
    return nullptr;
}

// Returns the first visible question among the application's top-level windows, so it is only
// unambiguous while a single question is open. Hidden ones are skipped, which lets a test close
// one question and ask for the next.
CQuestionPopup* openQuestion()
{
    for (QWidget* const widget : QApplication::topLevelWidgets()) {
        if (auto* const popup = qobject_cast<CQuestionPopup*>(widget); popup && popup->isVisible())
            return popup;
    }
    return nullptr;
}

class CommandsTest : public testing::Test
{
protected:
    // The groups join the world before the model is made over it, so the model starts with all
    // three of them.
    CommandsTest()
        : friends(world.addGroup(QStringLiteral("Друзья")))
        , work(world.addGroup(QStringLiteral("Работа")))
        , family(world.addGroup(QStringLiteral("Семья")))
        , model(world.makeModel())
    {
        // Most tests work with groups shown; the merge test switches to 0 to cover the list
        // without them.
        model->setGroupsVisible(1);
    }
    // Question popups are top-level widgets and can outlive the test that opened them. One left
    // visible would be found by openQuestion in a later test, so they are deleted here, before the
    // members go. The widget list is a copy, which makes deleting inside the loop possible.
    ~CommandsTest() override
    {
        for (QWidget* const widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<CQuestionPopup*>(widget))
                delete widget;
        }
    }

    // Looks the item up anew on each call, so tests need not hold a pointer across a change of the
    // tree. Null means that there is no item for the group or that it is of another type.
    CGroupItem* groupItem(CListGroup* a_group) const
    {
        return qobject_cast<CGroupItem*>(model->item(Ptr<IZylContactGroup>(a_group)));
    }
    // A contact has an entry in each of its groups, so the contact alone does not name one item.
    // The entry is chosen by its parent: for a contact in both friends and family, passing family
    // gives the one under that group. Null means it has no entry there.
    CZylContactItem* zylContactItem(CListZylContact* a_zylContact, CListGroup* a_group) const
    {
        for (CItem* const item : model->items(Ptr<IZylContact>(a_zylContact))) {
            if (item->parent() == model->item(Ptr<IZylContactGroup>(a_group)))
                return qobject_cast<CZylContactItem*>(item);
        }
        return nullptr;
    }
    // Opens the item's menu and picks the entry; false when it is missing.
    bool choose(CItem* a_item, QString const& a_entry)
    {
        // The menu is built again for every choice, so the entry is one the model offers in its
        // present state. A true result says only that the entry was found and triggered, not that
        // it had an effect.
        QAction* const action = menuEntry(model->buildMenuForItem(a_item), a_entry);
        if (!action)
            return false;
        action->trigger();
        return true;
    }
    double order(CListGroup* a_group) const { return model->order(Ptr<IZylContactGroup>(a_group)); }
    // Refreshes once, after all three orders are in, so that tests read positions that follow from
    // the full set and not from a half-changed one.
    void setOrders(double a_friends, double a_work, double a_family)
    {
        model->setOrder(Ptr<IZylContactGroup>(friends), a_friends);
        model->setOrder(Ptr<IZylContactGroup>(work), a_work);
        model->setOrder(Ptr<IZylContactGroup>(family), a_family);
        model->refresh();
    }
    // Gives -1 when the group has no item directly under the root.
    int indexOf(CListGroup* a_group) const { return model->root()->children().indexOf(groupItem(a_group)); }
    // Empties the record while handing it over, so each take holds just the calls made since the
    // one before.
    std::vector<CListAccount::Call> takeCalls() { return std::exchange(world.account->calls, {}); }

    // The order of these members matters. The world comes first because the initialisers of the
    // groups and the model call it, and the model comes last so that it is destroyed while the
    // world it was made over still exists.
    CContactListWorld world;
    CListGroup* friends;
    CListGroup* work;
    CListGroup* family;
    std::unique_ptr<CModel> model;
};

// Groups.

TEST_F(CommandsTest, TheIncomingGroupOffersOnlyCreatingCollapsingAndExpanding)
{
    // Placed in the incoming group before the rebuild, so that the group has an entry of its own
    // when its menu is read.
    world.addZylContact(QStringLiteral("Чужой"), ContactStatus::Online, { world.account->m_incoming });
    model->rebuildTree();
    CItem* const incoming = model->item(Ptr<IZylContactGroup>(world.account->m_incoming));

    EXPECT_EQ(menuEntries(model->buildMenuForItem(incoming)),
        QStringList({ "&Создать группу", "-", "&Свернуть все", "&Развернуть все" }));
    // Building a menu has side effects besides the entries: the item is remembered as the one the
    // menu was asked for, and its graphics item becomes selected.
    EXPECT_EQ(model->objectMenuRequestedFor(), incoming);
    EXPECT_TRUE(incoming->graphicsItem()->isSelected());
}

TEST_F(CommandsTest, AGroupMenuOffersOnlyTheMovesItsPlaceAllows)
{
    // Distinct orders fix the places: friends first, work in the middle, family third. The first
    // group must lose both upward moves, while the middle one keeps all four.
    setOrders(0, 1, 2);
    QStringList const all { "&Переименовать", "&Удалить", "-", "&Отсортировать", "Переместить в &начало",
        "Переместить в &конец", "Переместить ввер&х", "Переместить вни&з", "-", "&Создать группу", "-", "&Свернуть все",
        "&Развернуть все" };
    QStringList first = all;
    first.removeAll(QStringLiteral("Переместить в &начало"));
    first.removeAll(QStringLiteral("Переместить ввер&х"));
    EXPECT_EQ(menuEntries(model->buildMenuForItem(groupItem(friends))), first);
    EXPECT_EQ(menuEntries(model->buildMenuForItem(groupItem(work))), all);
    // The incoming and no-group groups close the list, so the last user
    // group still moves down.
    EXPECT_EQ(menuEntries(model->buildMenuForItem(groupItem(family))), all);
    EXPECT_TRUE(
        model->isGroupLast(qobject_cast<CGroupItem*>(model->item(Ptr<IZylContactGroup>(world.account->m_incoming)))));
}

TEST_F(CommandsTest, MovingGroupsSetsTheirOrdersFromTheNeighbours)
{
    // The field moved is an index into friends, work, family, expected is the order that group
    // should end with, and index is its place under the root afterwards.
    struct Case
    {
        char const* name;
        double friends, work, family;
        int moved;
        char const* entry;
        double expected;
        int index;
    };
    // A group moved to the top gets the first order less one: 3 - 1 = 2. One moved between two
    // others gets their midpoint: friends going below work lands at (5 + 9) / 2 = 7. Orders 4, 4,
    // 9 leave no room between the equal pair, so after renumbering family goes between 0 and 1 and
    // gets 0.5.
    Case const cases[] = {
        { "second up", 3, 5, 9, 1, "Переместить ввер&х", 2, 0 },
        { "to the top", 3, 5, 9, 2, "Переместить в &начало", 2, 0 },
        // Equal neighbours are renumbered 0, 1, 2 first.
        { "up between equals", 4, 4, 9, 2, "Переместить ввер&х", 0.5, 1 },
        { "down between", 3, 5, 9, 0, "Переместить вни&з", 7, 1 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case sets all three orders again, since the move in the case before has changed one
        // or more of them.
        setOrders(c.friends, c.work, c.family);
        CListGroup* const moved = QList<CListGroup*>({ friends, work, family }).at(c.moved);
        ASSERT_TRUE(choose(groupItem(moved), QString::fromUtf8(c.entry)));
        EXPECT_DOUBLE_EQ(order(moved), c.expected);
        EXPECT_EQ(indexOf(moved), c.index);
    }
}

TEST_F(CommandsTest, MovingTheThirdToLastChildDownSendsItBelowTheHighestOrder)
{
    setOrders(3, 5, 9);
    // Read before the move, because the move changes family's order. The last child's order need
    // not be above family's 9, so the larger of the two is the one to beat.
    double const highest = std::max(order(family), model->order(model->root()->children().last()->link()));
    // Just two children stand below family here. Moving it down must not give it a midpoint
    // between them: it goes past the highest order, so with 9 as the highest it would get 10.
    ASSERT_EQ(indexOf(family), model->root()->children().size() - 3);
    ASSERT_TRUE(choose(groupItem(family), QStringLiteral("Переместить вни&з")));
    EXPECT_DOUBLE_EQ(order(family), highest + 1.0);
}

TEST_F(CommandsTest, SortingHidesItsEntryUntilAGroupIsMovedByHand)
{
    // These orders run against the captions and put Семья first and Друзья last. Finding friends
    // at index 0 afterwards can therefore only come from the sort.
    setOrders(9, 5, 3);
    ASSERT_TRUE(choose(groupItem(work), QStringLiteral("&Отсортировать")));
    EXPECT_EQ(indexOf(friends), 0) << "sorted by caption";
    for (CListGroup* const group : { friends, work, family })
        EXPECT_FALSE(menuEntry(model->buildMenuForItem(groupItem(group)), QStringLiteral("&Отсортировать")));

    // A single move by hand ends the sorted state. The entry is looked for in family's menu
    // although work was moved, which shows that the state belongs to the whole list and not to one
    // group.
    ASSERT_TRUE(choose(groupItem(work), QStringLiteral("Переместить ввер&х")));
    EXPECT_TRUE(menuEntry(model->buildMenuForItem(groupItem(family)), QStringLiteral("&Отсортировать")));
}

TEST_F(CommandsTest, CreatingAGroupShowsEmptyGroupsAndOpensTheNewGroupsCaptionEditor)
{
    // The setting starts as false so that the change to true can be seen. A new group has no
    // contacts, and with empty groups hidden the user would not see it.
    world.useSettings();
    world.settings->setSetting(NSettings::NContactList::showEmptyGroups, false, NSettings::NContactList::groupName);
    ASSERT_TRUE(choose(groupItem(work), QStringLiteral("&Создать группу")));

    EXPECT_EQ(world.settings->setting(NSettings::NContactList::showEmptyGroups, NSettings::NContactList::groupName),
        QVariant(true));
    // The group is created at once with an empty caption; the name is typed afterwards in the
    // editor that the last checks look for.
    std::vector<CListAccount::Call> const calls = takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, QStringLiteral("createNewGroup"));
    EXPECT_EQ(calls[0].text, QString());
    Ptr<IZylContactGroup> const created = world.account->m_created.first();
    // Until the new group has an item, the model keeps the group itself as pending, which is how
    // the later pass knows what to open for editing.
    EXPECT_EQ(model->pendingObject(), Ptr<ISmartObject>(created));

    // The deferred pass and the end of the animation are called by hand, in this order, so the
    // test does not wait on timers. The group must be registered before its graphics item can be
    // asked for, hence the fatal check in between.
    model->runDeferredPass();
    model->animationFinished();
    ASSERT_TRUE(model->isRegistered(created));
    auto* const graphics = model->item(created)->graphicsItem();
    EXPECT_TRUE(graphics->isSelected());
    EXPECT_TRUE(graphics->captionEditItem());
}

TEST_F(CommandsTest, CollapsingAndExpandingAllReachEveryGroup)
{
    // Collapsing comes first, so that expanding has something to undo. Both are chosen from work's
    // menu, yet the loop looks at every child of the root, the built-in groups among them.
    for (auto const& [entry, expanded] :
        { std::pair { "&Свернуть все", false }, std::pair { "&Развернуть все", true } }) {
        SCOPED_TRACE(entry);
        ASSERT_TRUE(choose(groupItem(work), QString::fromUtf8(entry)));
        for (CItem* const top : model->root()->children())
            EXPECT_EQ(model->isExpanded(top), expanded);
    }
}

TEST_F(CommandsTest, DeletingAGroupListsItsContactsAndRemovesItOnlyWhenAccepted)
{
    world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { work });
    world.addZylContact(QStringLiteral("Пётр"), ContactStatus::Online, { work });
    ASSERT_TRUE(choose(groupItem(work), QStringLiteral("&Удалить")));
    CQuestionPopup* const question = openQuestion();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->windowTitle(), QStringLiteral("Remove group"));
    EXPECT_EQ(question->questionText(),
        QStringLiteral("Удаляемая группа содержит:\nИван\nПётр\nВсе контакты группы будут удалены.\n\n Вы уверены?"));
    // Nothing may reach the account while the question is open. Taking the calls here also means
    // that the single call counted below comes from accepting.
    EXPECT_TRUE(takeCalls().empty());

    question->onAccepted();
    std::vector<CListAccount::Call> const calls = takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, QStringLiteral("remove"));
    EXPECT_EQ(calls[0].subject, Ptr<ISmartObject>(work));
}

TEST_F(CommandsTest, RenamingAGroupToItsOwnCaptionCallsNothing)
{
    // The same caption must be dropped without a call. The second rename, to another name, shows
    // that the handler does reach the account, so the empty result is not just a dead path.
    CGroupItem* const item = groupItem(work);
    model->onItemCaptionChangedByUser(item, QStringLiteral("Работа"));
    EXPECT_TRUE(takeCalls().empty());

    model->onItemCaptionChangedByUser(item, QStringLiteral("Служба"));
    std::vector<CListAccount::Call> const calls = takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, QStringLiteral("setCaption"));
    EXPECT_EQ(calls[0].text, QStringLiteral("Служба"));
}

TEST_F(CommandsTest, ARenameTheKernelRefusesIsShownToTheUserAndTheEntryKeepsTheCaption)
{
    // The handler is set for the whole application, so it is cleared again before the first fatal
    // check. Otherwise a failure there would leave it set for the tests that follow.
    CTestApplication::instance()->setNotificationHandler(world.application);
    Ptr<defer::defer_base> const answer = _new_ptr(new defer::defer_base);
    // Gives the account's next call an answer that the test still holds, so the refusal can be
    // delivered later, as it would be by a kernel that takes time to reply.
    world.account->nextResult = answer;
    // The entry is given a text that is neither the old nor the new caption. Without it the last
    // check could pass on an entry that nobody had touched.
    groupItem(work)->graphicsItem()->setCaption(QStringLiteral("Переименовываем..."));
    model->onItemCaptionChangedByUser(groupItem(work), QStringLiteral("Служба"));
    // The group itself has its old caption again before the refusal arrives, so the entry has to
    // be set anew from the group to pass.
    work->m_caption = QStringLiteral("Работа");
    answer->error(notification::CError(NErrors::NContactListCommandsTest::captionTaken, QStringLiteral("Служба")));
    // Queued signals run while the handler is still set; cleared earlier, it could miss a warning
    // that is delivered late.
    CContactListWorld::processQueuedSignals();
    CTestApplication::instance()->setNotificationHandler(nullptr);

    std::vector<QPair<QString, QString>> const warnings = world.gui->takeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].second, QStringLiteral("Имя Служба уже занято"));
    EXPECT_EQ(groupItem(work)->graphicsItem()->caption(), QStringLiteral("Работа"));
}

TEST_F(CommandsTest, ARenamedContactsEntryTakesItsPlaceByTheNewName)
{
    // Renamed to Галина, the first online contact has to move behind Борис and Вера to third
    // place. Ада would come first by name but is offline, so it stays below the online ones. The
    // tree is not rebuilt after the rename: the entry must move by itself.
    CListZylContact* const anna = world.addZylContact(QStringLiteral("Анна"), ContactStatus::Online, { work });
    world.addZylContact(QStringLiteral("Борис"), ContactStatus::Online, { work });
    world.addZylContact(QStringLiteral("Вера"), ContactStatus::Online, { work });
    world.addZylContact(QStringLiteral("Ада"), ContactStatus::Offline, { work });
    model->rebuildTree();
    model->onItemCaptionChangedByUser(zylContactItem(anna, work), QStringLiteral("Галина"));
    QStringList order;
    for (CItem* const entry : groupItem(work)->children())
        order << entry->asZylContactItem()->zylContact()->caption();
    EXPECT_EQ(order,
        QStringList(
            { QStringLiteral("Борис"), QStringLiteral("Вера"), QStringLiteral("Галина"), QStringLiteral("Ада") }));
}

TEST_F(CommandsTest, ACaptionChangeArrivingAfterItsItemWentIsDropped)
{
    CListZylContact* const ivan = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { work });
    model->rebuildTree();
    CZylContactItem* const item = zylContactItem(ivan, work);
    // Queued as the editor sends it, then the contact leaves the group.
    QMetaObject::invokeMethod(model.get(), "onItemCaptionChangedByUser", Qt::QueuedConnection,
        Q_ARG(NContactList::CItem*, item), Q_ARG(QString, QStringLiteral("Ваня")));
    // The queued call carries a plain item pointer, and the contact is unregistered before the
    // call is delivered. The handler has to find out that the item is gone without using it, and
    // then call nothing.
    world.leaveGroup(ivan, work);
    model->unregZylContact(Ptr<IZylContact>(ivan));
    CContactListWorld::processQueuedSignals();
    EXPECT_TRUE(takeCalls().empty());
}

// Zyl contacts.

TEST_F(CommandsTest, AZylContactMenuDependsOnTheIncomingGroupAndTheEditMode)
{
    CListZylContact* const ivan
        = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { work }, { QStringLiteral("123") });
    CListZylContact* const stranger
        = world.addZylContact(QStringLiteral("Чужой"), ContactStatus::Online, { world.account->m_incoming });
    model->rebuildTree();

    CZylContactItem* const item = zylContactItem(ivan, work);
    // The entries that stay the same in and out of edit mode; the two comparisons differ in the
    // editing entry alone.
    QStringList const head { "Отправить &сообщение", "Отправить &файл", "Отправить С&МС",
        "Отправить з&апрос авторизации", "-", "&История", "&Данные пользователя", "-", "&Переименовать" };
    CZylMenu* menu = model->buildMenuForItem(item);
    EXPECT_EQ(menuEntries(menu), head + QStringList({ "&Редактировать", "&Удалить", "Переместить в группу >" }));
    // The SMS entry is listed but disabled, which the list of texts cannot show.
    EXPECT_FALSE(menuEntry(menu, QStringLiteral("Отправить С&МС"))->isEnabled());
    // The contact's own group, Работа, is not offered as a target. The contact in the incoming
    // group further down is in none of the user's groups and is offered all three.
    EXPECT_EQ(menuEntries(menuEntry(menu, QStringLiteral("Переместить в группу"))->menu()),
        QStringList({ "Друзья", "Семья" }));

    // Editing is switched on through the menu itself, and the next menu built for the same item
    // must offer to finish it.
    ASSERT_TRUE(choose(item, QStringLiteral("&Редактировать")));
    EXPECT_EQ(menuEntries(model->buildMenuForItem(item)),
        head + QStringList({ "&Закончить редактирование", "&Удалить", "Переместить в группу >" }));

    // A contact in the incoming group is offered neither an authorisation request nor renaming nor
    // editing, and it is added to a group instead of moved.
    CItem* const incoming = model->item(Ptr<IZylContactGroup>(world.account->m_incoming));
    menu = model->buildMenuForItem(zylContactItem(stranger, world.account->m_incoming));
    ASSERT_TRUE(incoming);
    EXPECT_EQ(menuEntries(menu),
        QStringList({ "Отправить &сообщение", "Отправить &файл", "Отправить С&МС", "-", "&История",
            "&Данные пользователя", "-", "&Удалить", "Добавить в группу >" }));
    EXPECT_EQ(menuEntries(menuEntry(menu, QStringLiteral("Добавить в группу"))->menu()),
        QStringList({ "Друзья", "Работа", "Семья" }));
}

// The question names the contact, so that a slip of the menu is seen.
TEST_F(CommandsTest, DeletingAZylContactAsksWithItsUinsAndRemovesOnlyWhenAccepted)
{
    // Two uins are listed above the question and a single one is not. The two rows with 123 and
    // 456 differ in the answer, so the same question is both accepted and rejected.
    struct Case
    {
        QStringList uins;
        bool accept;
        char const* question;
    };
    Case const cases[] = {
        { { "123", "456" }, true,
            "Удаляемый контакт содержит:\n123\n456\n\nВы действительно хотите удалить контакт «c0»?" },
        { { "123", "456" }, false,
            "Удаляемый контакт содержит:\n123\n456\n\nВы действительно хотите удалить контакт «c1»?" },
        { { "789" }, true, "Вы действительно хотите удалить контакт «c2»?" },
    };
    // Numbers the contacts c0, c1, c2, so each question has to name the contact of its own round
    // and not one left from an earlier round.
    int round = 0;
    for (Case const& c : cases) {
        SCOPED_TRACE(round);
        CListZylContact* const zylContact
            = world.addZylContact(QStringLiteral("c%1").arg(round++), ContactStatus::Online, { work }, c.uins);
        model->rebuildTree();
        ASSERT_TRUE(choose(zylContactItem(zylContact, work), QStringLiteral("&Удалить")));
        CQuestionPopup* const question = openQuestion();
        ASSERT_TRUE(question);
        EXPECT_EQ(question->windowTitle(), QStringLiteral("Remove contact"));
        EXPECT_EQ(question->questionText(), QString::fromUtf8(c.question));
        EXPECT_TRUE(takeCalls().empty());

        if (c.accept)
            question->onAccepted();
        else
            question->onRejected();
        // Closing hides the popup, so openQuestion finds the new one in the next round. Queued
        // signals are run before counting, so that a removal sent late after a rejection would be
        // noticed too.
        question->close();
        CContactListWorld::processQueuedSignals();
        std::vector<CListAccount::Call> const calls = takeCalls();
        ASSERT_EQ(calls.size(), c.accept ? 1u : 0u);
        if (c.accept) {
            EXPECT_EQ(calls[0].operation, QStringLiteral("remove"));
            EXPECT_EQ(calls[0].subject, Ptr<ISmartObject>(zylContact));
        }
    }
}

TEST_F(CommandsTest, AQuestionAnsweredAfterTheModelWentDeletesNothing)
{
    CListZylContact* const ivan = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { work });
    model->rebuildTree();
    ASSERT_TRUE(choose(zylContactItem(ivan, work), QStringLiteral("&Удалить")));
    CQuestionPopup* const question = openQuestion();
    ASSERT_TRUE(question);
    // The popup outlives the model here. Accepting it must neither use the model nor remove the
    // contact, and the account, which belongs to the world, is still there to record a call if one
    // came.
    model.reset();
    question->onAccepted();
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(CommandsTest, WhileMergingAClickOnAnotherZylContactMergesItWithItsGroup)
{
    // Пётр is in two groups, so the group passed along with the merge tells which of his entries
    // was taken.
    CListZylContact* const ivan = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { work });
    CListZylContact* const petr
        = world.addZylContact(QStringLiteral("Пётр"), ContactStatus::Online, { friends, family });
    model->rebuildTree();
    // Items are looked up after each switch of the mode, because the tree differs between the two.
    // Without groups there is no group item to search under, so the model is asked for the contact
    // directly.
    for (int const mode : { 1, 0 }) {
        SCOPED_TRACE(mode);
        model->setGroupsVisible(mode);
        CZylContactItem* const merging = qobject_cast<CZylContactItem*>(model->item(Ptr<IZylContact>(ivan)));
        CZylContactItem* const clicked
            = mode ? zylContactItem(petr, family) : qobject_cast<CZylContactItem*>(model->item(Ptr<IZylContact>(petr)));
        ASSERT_TRUE(merging && clicked);
        model->setExpanded(merging, true);
        model->startMerging(merging);
        ASSERT_TRUE(model->isMerging());

        // A click on the merging contact itself is ignored and does not end the merge either,
        // since the next click still has to produce one.
        model->onItemClickedByUser(merging);
        EXPECT_TRUE(takeCalls().empty()) << "a click on the merging contact";
        model->onItemClickedByUser(clicked);
        std::vector<CListAccount::Call> const calls = takeCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].operation, QStringLiteral("merge"));
        EXPECT_EQ(calls[0].subject, Ptr<ISmartObject>(ivan));
        ASSERT_EQ(calls[0].arguments.size(), 2);
        EXPECT_EQ(calls[0].arguments[0], Ptr<ISmartObject>(petr));
        // The clicked item's group with groups shown, its first group
        // without.
        CListGroup* const group = mode ? family : friends;
        EXPECT_EQ(calls[0].arguments[1], Ptr<ISmartObject>(group));
        EXPECT_EQ(model->expandedZylContact(), Ptr<IZylContact>(ivan)) << "a click while merging keeps it open";

        // Finishing also closes the contact that the merge kept open, so each round ends with
        // nothing expanded and the second starts from the same state as the first.
        model->finishMerging();
        EXPECT_FALSE(model->isMerging());
        EXPECT_FALSE(model->expandedZylContact());
        EXPECT_FALSE(model->isExpanded(merging));
    }
}

TEST_F(CommandsTest, AClickOutsideAMergeClosesTheZylContactInEditMode)
{
    CListZylContact* const ivan = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { work });
    CListZylContact* const petr = world.addZylContact(QStringLiteral("Пётр"), ContactStatus::Online, { work });
    model->rebuildTree();
    // Choosing to edit opens the contact. A click on that contact leaves it open, while a click on
    // another closes it; with no merge going on, neither calls the account.
    ASSERT_TRUE(choose(zylContactItem(ivan, work), QStringLiteral("&Редактировать")));
    EXPECT_EQ(model->expandedZylContact(), Ptr<IZylContact>(ivan));
    model->onItemClickedByUser(zylContactItem(ivan, work));
    EXPECT_TRUE(model->isExpanded(zylContactItem(ivan, work)));
    model->onItemClickedByUser(zylContactItem(petr, work));
    EXPECT_FALSE(model->isExpanded(zylContactItem(ivan, work)));
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(CommandsTest, DetachingAProtocolContactCallsDetach)
{
    // Two protocol contacts, so that one can be split off and the other remains. The last is
    // picked, so a handler that always took the first would fail.
    CListZylContact* const ivan = world.addZylContact(
        QStringLiteral("Иван"), ContactStatus::Online, { work }, { QStringLiteral("123"), QStringLiteral("456") });
    model->rebuildTree();
    model->setExpanded(zylContactItem(ivan, work), true);
    auto* const contactItem = qobject_cast<CContactItem*>(model->item(Ptr<IContact>(ivan->m_contacts.last())));
    ASSERT_TRUE(contactItem);
    model->onDetachContactRequestedByUser(contactItem);
    std::vector<CListAccount::Call> const calls = takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, QStringLiteral("detach"));
    EXPECT_EQ(calls[0].subject, Ptr<ISmartObject>(ivan->m_contacts.last()));
}

TEST_F(CommandsTest, ADoubleClickOnAZylContactOpensItsMessageWindow)
{
    CListZylContact* const ivan
        = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { work }, { QStringLiteral("123") });
    model->rebuildTree();
    model->setExpanded(zylContactItem(ivan, work), true);
    // Drops what was recorded while the tree was built and opened, so that only the double clicks
    // count.
    world.gui->takeRequests();

    // Neither a double click on a protocol contact's line nor one on no item at all may open a
    // window.
    model->onItemDoubleClickedByUser(model->item(Ptr<IContact>(ivan->m_contacts.first())));
    model->onItemDoubleClickedByUser(nullptr);
    EXPECT_TRUE(world.gui->takeRequests().empty());

    model->onItemDoubleClickedByUser(zylContactItem(ivan, work));
    std::vector<CRecordingGuiCore::Request> const requests = world.gui->takeRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].operation, QStringLiteral("openMessageWindow"));
    EXPECT_EQ(requests[0].subject, Ptr<ISmartObject>(ivan));
}

TEST_F(CommandsTest, TheZylContactEntriesReachTheGuiCoreAndTheKernel)
{
    CListZylContact* const ivan = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { work });
    model->rebuildTree();
    CZylContactItem* const item = zylContactItem(ivan, work);
    world.gui->takeRequests();
    // The entries are chosen in the order in which the operations are compared below.
    for (char const* entry : { "Отправить &сообщение", "&История", "&Данные пользователя" })
        ASSERT_TRUE(choose(item, QString::fromUtf8(entry))) << entry;
    QStringList operations;
    for (CRecordingGuiCore::Request const& request : world.gui->takeRequests()) {
        EXPECT_EQ(request.subject, Ptr<ISmartObject>(ivan));
        operations << request.operation;
    }
    EXPECT_EQ(operations, QStringList({ "openMessageWindow", "openHistory", "openInfo" }));
    ASSERT_TRUE(choose(item, QStringLiteral("Отправить з&апрос авторизации")));
    EXPECT_EQ(world.gui->authorizationRequests, QList<Ptr<IZylContact>>({ Ptr<IZylContact>(ivan) }));

    // Stands in for the file dialog. The lambda holds the variable by reference, so assigning to
    // it changes the next answer: first nothing, as when the dialog is cancelled, then two files
    // that must be sent together.
    QStringList chosen;
    model->setFileChooser([&chosen] { return chosen; });
    ASSERT_TRUE(choose(item, QStringLiteral("Отправить &файл")));
    EXPECT_TRUE(world.gui->sentFiles.isEmpty()) << "no file chosen";
    chosen = QStringList({ QStringLiteral("/tmp/a.txt"), QStringLiteral("/tmp/b.txt") });
    ASSERT_TRUE(choose(item, QStringLiteral("Отправить &файл")));
    ASSERT_EQ(world.gui->sentFiles.size(), 1);
    EXPECT_EQ(world.gui->sentFiles[0].second, chosen);

    // The submenu is found by its plain text. The recorded move names the group the contact leaves
    // before the one it enters: work, then family.
    QMenu* const groups = menuEntry(model->buildMenuForItem(item), QStringLiteral("Переместить в группу"))->menu();
    menuEntry(groups, QStringLiteral("Семья"))->trigger();
    std::vector<CListAccount::Call> const calls = takeCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].operation, QStringLiteral("move"));
    EXPECT_EQ(calls[0].arguments, QList<Ptr<ISmartObject>>({ Ptr<ISmartObject>(work), Ptr<ISmartObject>(family) }));
}

TEST_F(CommandsTest, TheDisabledSmsEntryOnlyTellsTheUserItDoesNotWorkYet)
{
    // The slot is called directly because its menu entry is disabled. As in the rename test, the
    // handler is cleared before the first fatal check.
    CTestApplication::instance()->setNotificationHandler(world.application);
    model->sendSmsToZylContact();
    CContactListWorld::processQueuedSignals();
    CTestApplication::instance()->setNotificationHandler(nullptr);
    std::vector<QPair<QString, QString>> const warnings = world.gui->takeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].first, QStringLiteral("Пока не работает"));
    EXPECT_EQ(warnings[0].second, QStringLiteral("Ждите в следующих версиях"));
    EXPECT_TRUE(takeCalls().empty());
}

TEST_F(CommandsTest, AnEntryChosenAfterItsItemWentDoesNothing)
{
    CListZylContact* const ivan = world.addZylContact(QStringLiteral("Иван"), ContactStatus::Online, { work });
    model->rebuildTree();
    // Keeps the action from a menu built while the contact still had an entry, as when the menu
    // stays open while the contact disappears.
    QAction* const send
        = menuEntry(model->buildMenuForItem(zylContactItem(ivan, work)), QStringLiteral("Отправить &сообщение"));
    ASSERT_TRUE(send);
    world.leaveGroup(ivan, work);
    model->unregZylContact(Ptr<IZylContact>(ivan));
    world.gui->takeRequests();
    send->trigger();
    EXPECT_TRUE(world.gui->takeRequests().empty());
    // Removing the item also clears the remembered menu target, so a late entry has nothing left
    // to act on.
    EXPECT_FALSE(model->objectMenuRequestedFor());
}

} // namespace
