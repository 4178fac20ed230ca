/*
 * Drives the add-contact plugin through its two windows with simulated clicks and keys, against a
 * fake connection. A uin or nickname typed into a window starts a search, the test supplies the
 * answer, and settleAddContactEvents lets queued completions and deferred deletions run before the
 * result is checked. Much depends on that order: several tests act between an answer and its
 * delivery. The fake records the outgoing calls, so a test can see when a group or contact was
 * requested and can answer at a moment of its choosing.
 */
#include "addcontactplugin.h"
#include "addcontactwidget.h"
#include "fakes/addcontact_world.h"
#include "paramsearchcontactwidget.h"
#include <zyl/controls/groupcombobox.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/network/protocolexceptions.h>
#include <zyl/plugin/pluginnames.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

// The windows are asked from the plugin anew at each use, since it opens and closes them during a
// test and a stored pointer could outlive its window.
class AddContactPluginTest : public testing::Test
{
protected:
    CAddContactWidget* addWindow() { return m_world.plugin().addWidget(); }
    CParamSearchContactWidget* searchWindow() { return m_world.plugin().searchWidget(); }

    // ASSERT macros cannot be used in a function that returns a value, so a missing child is
    // reported by name and the null pointer is returned.
    template <class T> T* child(QWidget* a_window, char const* a_name)
    {
        T* const found = a_window->findChild<T*>(QString::fromLatin1(a_name));
        EXPECT_TRUE(found) << a_name;
        return found;
    }

    // Types the uin into the add window and presses Enter.
    void typeUin(QString const& a_uin)
    {
        addWindow()->lineEdit->setText(a_uin);
        QTest::keyClick(addWindow()->lineEdit, Qt::Key_Return);
    }

    // Starts a nickname search from the search window.
    void searchNickname(QString const& a_text)
    {
        child<QRadioButton>(searchWindow(), "radioButtonNick")->click();
        child<QLineEdit>(searchWindow(), "lineEditSearch")->setText(a_text);
        QTest::mouseClick(child<QPushButton>(searchWindow(), "pushButtonSearch"), Qt::LeftButton);
    }

    // The table lives in the search window, so that window has to be open when this is called.
    QTableView* resultTable() { return child<QTableView>(searchWindow(), "contactsTableView"); }

    // Picks the recorded calls of one operation and keeps their order, so first() is the earliest
    // of them.
    QList<FakeCall> calls(QString const& a_operation) const
    {
        QList<FakeCall> found;
        for (FakeCall const& call : m_world.connection->calls())
            if (call.operation == a_operation)
                found.append(call);
        return found;
    }

    AddContactWorld m_world;
};

TEST_F(AddContactPluginTest, RegistersUnderItsNameAndStartsOneWindowAtATime)
{
    EXPECT_EQ(m_world.plugin().pluginInfo().value(Value_Name).toString(), NPluginNames::addContact);
    m_world.plugin().start();
    CAddContactWidget* const first = addWindow();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    m_world.plugin().start();
    EXPECT_EQ(addWindow(), first);

    // A QPointer turns null when its widget is deleted. The plugin forgets the add window at once,
    // but the object goes later, hence the event run before gone is checked.
    QPointer<CAddContactWidget> const gone = first;
    QTest::mouseClick(first->pushButtonSearch, Qt::LeftButton);
    ASSERT_TRUE(searchWindow());
    EXPECT_FALSE(addWindow());
    EXPECT_FALSE(m_world.plugin().isActiveWindow()) << "the search window is never counted";
    settleAddContactEvents();
    EXPECT_FALSE(gone);

    // With the search window open, another start brings no add window; the search window just
    // stays visible.
    m_world.plugin().start();
    EXPECT_FALSE(addWindow());
    EXPECT_TRUE(searchWindow()->isVisible());

    // Closing must clear the plugin's pointer immediately, before events run, or the next start
    // would still find the old window.
    searchWindow()->close();
    EXPECT_FALSE(searchWindow());
    settleAddContactEvents();
}

TEST_F(AddContactPluginTest, StartsNothingWithoutAnActiveZylAccount)
{
    m_world.gui.kernel.manager().unsetActiveZylAccount();
    m_world.plugin().start();
    EXPECT_FALSE(addWindow());
    EXPECT_FALSE(searchWindow());
}

// The search window lists both and goes on with the group the user chose
// in the add window, a listed one or a new one's typed name.
TEST_F(AddContactPluginTest, TwoResultsOfTheAddWindowOpenTheSearchWindowListingBothInTheChosenGroup)
{
    // Both kinds of group have to survive the change of window: the first is picked from the list,
    // the second is only a name so far.
    for (QString const& group : { QStringLiteral("Работа"), QStringLiteral("Коллеги") }) {
        SCOPED_TRACE(group.toStdString());
        m_world.plugin().start();
        QPointer<CAddContactWidget> const add = addWindow();
        ASSERT_TRUE(add);
        add->groupsComboBox->chooseGroup(group);
        ASSERT_EQ(add->groupsComboBox->currentGroup(), group);
        typeUin(QStringLiteral("55"));
        // Two results leave the choice to the user, so the add window cannot finish by itself and
        // hands over to the search window.
        m_world.answerSearch({ QStringLiteral("551"), QStringLiteral("552") });
        settleAddContactEvents();
        ASSERT_TRUE(searchWindow());
        EXPECT_EQ(resultTable()->model()->rowCount(), 2);
        EXPECT_FALSE(add) << "gone once the event loop has run";
        EXPECT_EQ(child<CGroupComboBox>(searchWindow(), "groupsComboBox")->currentGroup(), group);
        // The second round has to begin without windows, or start() would not open a new add
        // window.
        m_world.plugin().closeAll();
        settleAddContactEvents();
    }
}

TEST_F(AddContactPluginTest, ALaterSearchsCompletionIsTheOnlyOneShown)
{
    // A null result opens the search window with nothing listed.
    m_world.plugin().showParamSearch(Ptr<ISearchResults>());
    m_world.plugin().onStartSearch(QStringLiteral("111"));
    // Holding this pointer keeps the first search alive, so its result can be examined below.
    Ptr<ISearchResults> const first = m_world.runningSearch();
    ASSERT_TRUE(first);
    // The uin search ends; its completion waits in the event queue.
    m_world.answerSearch({ QStringLiteral("111") });
    // Runs the kernel's steps but leaves the completion undelivered. The successful result proves
    // that the first search is over, so the next one starts while the old completion is still
    // waiting.
    AddContactWorld::settleKernelSteps();
    ASSERT_TRUE(first->result()->m_success);
    searchNickname(QStringLiteral("abc"));
    ASSERT_EQ(m_world.searchCount(), 2);

    settleAddContactEvents();
    // A running search keeps the table disabled. If the old completion were accepted, it would
    // enable the table and list 111 while the second search is still going.
    EXPECT_FALSE(resultTable()->isEnabled()) << "the earlier search's completion is dropped";
    EXPECT_EQ(resultTable()->model()->rowCount(), 0);

    m_world.answerSearch({ QStringLiteral("551"), QStringLiteral("552") });
    settleAddContactEvents();
    EXPECT_TRUE(resultTable()->isEnabled());
    EXPECT_EQ(resultTable()->model()->rowCount(), 2);
}

TEST_F(AddContactPluginTest, AnEarlierSearchsErrorChangesNothing)
{
    m_world.plugin().showParamSearch(Ptr<ISearchResults>());
    // Counts the errors the plugin announces, so that one from a superseded search would show up
    // as a second.
    QSignalSpy errors(&m_world.plugin(), SIGNAL(searchFinishedWithError()));
    m_world.refuseSearches(NZylNetwork::NErrors::UnknownError);
    searchNickname(QStringLiteral("abc"));
    // The account takes one search at a time: the second fails at once, and
    // that failure is the latest search's.
    searchNickname(QStringLiteral("abd"));
    EXPECT_EQ(errors.count(), 1);
    EXPECT_TRUE(resultTable()->isEnabled());

    settleAddContactEvents();
    // Disabled by hand as a marker: handling the earlier search's error would enable the table
    // again, so finding it still disabled proves that the error was ignored.
    resultTable()->setEnabled(false);
    // Now the refusal of the first search arrives, after the second has already failed.
    ASSERT_TRUE(m_world.connection->releaseNext());
    settleAddContactEvents();
    EXPECT_EQ(errors.count(), 1);
    EXPECT_FALSE(resultTable()->isEnabled());
}

TEST_F(AddContactPluginTest, WithoutAnActiveZylAccountASearchOnlyReenablesTheWindow)
{
    m_world.plugin().start();
    CAddContactWidget* const window = addWindow();
    m_world.gui.kernel.manager().unsetActiveZylAccount();
    // The account disappears after the window was opened, so the check has to happen when the
    // search starts and not just in start().
    typeUin(QStringLiteral("555"));
    EXPECT_TRUE(window->isEnabled());
    EXPECT_EQ(m_world.searchCount(), 0);
}

TEST_F(AddContactPluginTest, AddingFromTheAddWindowClosesItAndOpensTheListOnlyOnceAdded)
{
    // The group request gets no automatic answer. That keeps the add waiting on its first step
    // until the test supplies the group's id below.
    m_world.connection->script(QStringLiteral("addGroup"), FakeAnswer { FakeAnswer::Never, 0 });
    m_world.plugin().start();
    QPointer<CAddContactWidget> const window = addWindow();
    // Entry 0 is chosen before typing, because choosing an entry writes its own text into the line
    // edit and would overwrite the name.
    window->groupsComboBox->setCurrentIndex(0);
    window->groupsComboBox->lineEdit()->setText(QStringLiteral("Друзья"));
    typeUin(QStringLiteral("555"));
    // A single result that matches the uin is added without asking further, unlike the two results
    // that open the search window.
    m_world.answerSearch({ QStringLiteral("555") });
    m_world.contactListCalls();
    settleAddContactEvents();
    EXPECT_FALSE(addWindow()) << "closed at once";
    EXPECT_FALSE(window);

    // The group is in the account before the server has confirmed it, since the request is still
    // unanswered here.
    Ptr<IZylContactGroup> const friends = m_world.gui.kernel.zylAccount->group(QStringLiteral("Друзья"));
    ASSERT_TRUE(friends) << "the typed group is made";
    QList<FakeCall> const groupCalls = calls(QStringLiteral("addGroup"));
    ASSERT_EQ(groupCalls.size(), 1);
    EXPECT_EQ(groupCalls.first().arguments.value(0), QVariant(QStringLiteral("Друзья")));
    // The cookie from the recorded call ties this answer to its request, and "g7" becomes the
    // group's id.
    m_world.connection->account()->onGroupAdded(
        QStringLiteral("g7"), { { QStringLiteral("caption"), QStringLiteral("Друзья") } }, groupCalls.first().cookie);
    settleAddContactEvents();
    QList<FakeCall> const contactCalls = calls(QStringLiteral("addContact"));
    ASSERT_EQ(contactCalls.size(), 1);
    EXPECT_EQ(contactCalls.first().arguments.value(0), QVariant(QStringLiteral("555")));
    // The id is known only from the answer above, so finding it here proves that the contact was
    // requested after the group had been confirmed.
    EXPECT_EQ(contactCalls.first().arguments.value(1), QVariant(QStringLiteral("g7")));
    EXPECT_TRUE(m_world.contactListCalls().isEmpty()) << "not before the add has succeeded";

    m_world.confirmAdd(QStringLiteral("555"), QStringLiteral("g7"));
    settleAddContactEvents();
    QStringList const opened = m_world.contactListCalls();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().startsWith(QStringLiteral("ContactList plugin: openContactList")))
        << opened.first().toStdString();
    // A call ending in "null" would mean that the list was opened without a contact to show.
    EXPECT_FALSE(opened.first().endsWith(QStringLiteral("null"))) << opened.first().toStdString();
}

// The list shows the contact once added, which brings it forward: the
// search window, still open for the next contact, takes the focus back.
TEST_F(AddContactPluginTest, TheSearchWindowKeepsTheFocusOnceTheListShowsTheAddedContact)
{
    m_world.plugin().showParamSearch(Ptr<ISearchResults>());
    QPointer<CParamSearchContactWidget> const window = searchWindow();
    // Activation is up to the window system, so the window has to be on screen before its focus
    // can be tested.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    searchNickname(QStringLiteral("abc"));
    m_world.answerSearch({ QStringLiteral("555") });
    settleAddContactEvents();
    // visualRect gives viewport coordinates and item views take mouse events on their viewport, so
    // the clicks go there and not to the table itself. The double click is what requests the add.
    QRect const row = resultTable()->visualRect(resultTable()->model()->index(0, 1));
    QTest::mouseClick(resultTable()->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(resultTable()->viewport(), Qt::LeftButton, {}, row.center());
    settleAddContactEvents();
    ASSERT_EQ(calls(QStringLiteral("addContact")).size(), 1);

    // A bare widget plays the contact list: it takes the activation away, so the search window has
    // to win it back after the confirmation.
    QWidget list;
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QApplication::setActiveWindow(&list);
    m_world.confirmAdd(QStringLiteral("555"), 1);
    settleAddContactEvents();
    ASSERT_EQ(m_world.contactListCalls().size(), 1) << "the list shows the contact";
    ASSERT_TRUE(window);
    // Waits for the activation instead of testing it at once, because the window system may grant
    // it a little later.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.data()));
    EXPECT_EQ(QApplication::activeWindow(), window.data());
}

TEST_F(AddContactPluginTest, AnAddFromTheSearchWindowLeavesItOpenAndAFailedAddOpensNothing)
{
    // The add is answered at once with code 1, which makes it fail, so no confirmation follows.
    m_world.connection->script(QStringLiteral("addContact"), FakeAnswer { FakeAnswer::AtOnce, 1 });
    m_world.plugin().showParamSearch(Ptr<ISearchResults>());
    searchNickname(QStringLiteral("abc"));
    m_world.answerSearch({ QStringLiteral("555") });
    settleAddContactEvents();
    m_world.contactListCalls();
    QRect const row = resultTable()->visualRect(resultTable()->model()->index(0, 1));
    QTest::mouseClick(resultTable()->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(resultTable()->viewport(), Qt::LeftButton, {}, row.center());
    settleAddContactEvents();
    EXPECT_EQ(calls(QStringLiteral("addContact")).size(), 1);
    // The request went out, but its failure neither closes the search window nor opens the contact
    // list.
    EXPECT_TRUE(searchWindow());
    EXPECT_TRUE(m_world.contactListCalls().isEmpty());
}

} // namespace
