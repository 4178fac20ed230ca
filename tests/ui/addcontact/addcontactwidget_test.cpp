/*
 * Plays the user at the add-contact window and checks what the window emits, enables and says once
 * a search ends. The fixture relays startSearch to the account and keeps the returned results in
 * m_search. searchFinding then has the fake connection answer, lets the kernel work, and passes
 * the same results to searchEnd itself. Depending on how many contacts were found, the tests look
 * for addSearched, for showParamSearch, for a call to the contact list or for the text that said()
 * reads. One case stands outside the fixture and builds the window with no active account.
 */
#include "addcontactwidget.h"
#include "fakes/addcontact_world.h"
#include "support/layout_checks.h"
#include <zyl/controls/tiplabel.h>
#include <zyl/kernel/izylaccount.h>

#include <gtest/gtest.h>

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

// The add window over a signed-on Zyl account, its uin searches run in the
// account as the plug-in runs them.
class AddContactWidgetTest : public testing::Test
{
protected:
    AddContactWidgetTest()
    {
        m_window.show();
        // The connection is direct, so the lambda runs inside the emit and m_search is already set
        // when the key click returns.
        QObject::connect(&m_window, &CAddContactWidget::startSearch,
            [this](QString const& a_uin) { m_search = m_world.gui.kernel.zylAccount->search(a_uin); });
    }

    // Types the uin, presses Enter and answers the search with the uins.
    void searchFinding(QString const& a_uin, QStringList const& a_found)
    {
        m_window.lineEdit->setText(a_uin);
        QTest::keyClick(m_window.lineEdit, Qt::Key_Return);
        // A fatal assertion leaves only this helper; the calling test goes on to its own checks.
        ASSERT_TRUE(m_search);
        m_world.answerSearch(a_found);
        // The answer leaves posted steps in the kernel. They have to run before searchEnd, so that
        // the window is handed finished results.
        settleAddContactEvents();
        m_window.searchEnd(m_search);
    }

    // What the window says of the outcome, in its own line; no tip floats
    // beside it and vanishes.
    QString said() const
    {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(m_window.findChildren<CTipLabel*>().isEmpty());
        QLabel const* const line = m_window.labelResult;
        EXPECT_EQ(line->textFormat(), Qt::PlainText);
        // isVisibleTo tells whether the line would show with the window, so the result does not
        // depend on the window being on screen. A hidden line reads as an empty string.
        return line->isVisibleTo(&m_window) ? line->text() : QString();
    }

    // The world is declared before the window, which is built on its core, and so it also outlives
    // the window.
    AddContactWorld m_world;
    CAddContactWidget m_window { nullptr, m_world.gui.kernel.core };
    Ptr<ISearchResults> m_search;
};

TEST_F(AddContactWidgetTest, AnEmptyLineSearchesNothingAndBlanksAreSearchedAsTyped)
{
    QSignalSpy searches(&m_window, &CAddContactWidget::startSearch);
    EXPECT_FALSE(m_window.pushButtonAdd->isEnabled());
    QTest::keyClick(m_window.lineEdit, Qt::Key_Return);
    EXPECT_EQ(searches.count(), 0);
    EXPECT_TRUE(m_window.isEnabled());

    // Three blanks count as input: they enable the button and reach the signal untrimmed.
    m_window.lineEdit->setText(QStringLiteral("   "));
    EXPECT_TRUE(m_window.pushButtonAdd->isEnabled());
    QTest::mouseClick(m_window.pushButtonAdd, Qt::LeftButton);
    ASSERT_EQ(searches.count(), 1);
    EXPECT_EQ(searches.first().first().toString(), QStringLiteral("   "));
    // Nobody answers this search, so the window is still in its waiting state here.
    EXPECT_FALSE(m_window.isEnabled()) << "while the search runs";
}

TEST_F(AddContactWidgetTest, NoResultReenablesTheWindowAndSaysSoInIt)
{
    searchFinding(QStringLiteral("555"), {});
    EXPECT_TRUE(m_window.isEnabled());
    EXPECT_EQ(m_window.focusWidget(), m_window.lineEdit);
    EXPECT_EQ(said(), QStringLiteral("Контакт не найден"));
    // It stays until the next search, which starts without it.
    m_window.lineEdit->setText(QStringLiteral("556"));
    // The second search stays unanswered, so said() is read while it runs and must already be
    // empty.
    QTest::keyClick(m_window.lineEdit, Qt::Key_Return);
    EXPECT_EQ(said(), QString());
}

TEST_F(AddContactWidgetTest, OneResultAlreadyListedOpensTheContactListAtIt)
{
    QSignalSpy adds(&m_window, &CAddContactWidget::addSearched);
    // Takes and drops what was recorded during the set-up, so that the single call counted below
    // comes from the search.
    m_world.contactListCalls();
    // "300" is the contact the world put into the list, so the window must not offer it for
    // adding.
    searchFinding(QStringLiteral("300"), { QStringLiteral("300") });
    EXPECT_EQ(adds.count(), 0);
    QStringList const calls = m_world.contactListCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_TRUE(calls.first().contains(QStringLiteral("openContactList"))) << calls.first().toStdString();
    EXPECT_FALSE(calls.first().endsWith(QStringLiteral("null"))) << calls.first().toStdString();
    EXPECT_EQ(said(), QStringLiteral("Контакт уже находится в контакт листе"));
}

TEST_F(AddContactWidgetTest, OneNewResultIsHandedOnWithTheChosenGroupsText)
{
    QSignalSpy adds(&m_window, &CAddContactWidget::addSearched);
    m_window.groupsComboBox->setCurrentIndex(0);
    // The name is typed over the combo box's text. The world has only the group "Работа", so
    // "Друзья" also shows that the text need not be an existing group.
    m_window.groupsComboBox->lineEdit()->setText(QStringLiteral("Друзья"));
    searchFinding(QStringLiteral("555"), { QStringLiteral("555") });
    ASSERT_EQ(adds.count(), 1);
    EXPECT_EQ(adds.first().at(0).value<ContactPtr>()->uin(), QStringLiteral("555"));
    EXPECT_EQ(adds.first().at(1).toString(), QStringLiteral("Друзья"));
}

TEST_F(AddContactWidgetTest, SeveralResultsGoToTheSearchWindowAndNoneOnlyReenables)
{
    QList<Ptr<ISearchResults>> searchWindow;
    QObject::connect(&m_window, &CAddContactWidget::showParamSearch,
        [&](Ptr<ISearchResults> const& a_results) { searchWindow.append(a_results); });
    searchFinding(QStringLiteral("55"), { QStringLiteral("551"), QStringLiteral("552") });
    ASSERT_EQ(searchWindow.count(), 1);
    // The search window must get the very results object the account returned.
    EXPECT_EQ(searchWindow.first(), m_search);

    // Disabled by hand, as during a search. Null results must only undo that: the count stays at 1
    // from the search above and no outcome text appears.
    m_window.setEnabled(false);
    m_window.searchEnd(Ptr<ISearchResults>());
    EXPECT_TRUE(m_window.isEnabled());
    EXPECT_EQ(searchWindow.count(), 1);
    EXPECT_EQ(said(), QString());
}

TEST(AddContactWidget, NeedsAnActiveZylAccount)
{
    // A bare GUI world, without the account that AddContactWorld makes and activates.
    GuiCoreWorld world;
    try {
        CAddContactWidget window(nullptr, world.kernel.core);
        ADD_FAILURE() << "built without an active Zyl account";
    } catch (ICheckException* error) {
        EXPECT_EQ(error->message(), QStringLiteral("Search contact failed. Invalid active zylAccount"));
        // The exception is caught as a pointer, so the handler has to release it after reading the
        // message.
        error->Delete();
    }
}

} // namespace

// With the real fonts no label is cut and nothing overlaps; the picture
// stays in pictures/ for a look.
TEST_F(AddContactWidgetTest, TheWindowShowsItsTextsWhole)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    // The title, in the bold of title bars, beside the window manager's
    // icon and three buttons: at 176 pixels openbox cut it.
    QFont bold = m_window.font();
    bold.setBold(true);
    // Allows 24 pixels for each of the four items beside the title, 96 in all.
    EXPECT_GE(m_window.width(), QFontMetrics(bold).horizontalAdvance(m_window.windowTitle()) + 4 * 24);
    EXPECT_TRUE(savePicture(&m_window, QStringLiteral("addcontact")));
    QStringList const faults = layoutFaults(&m_window);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
