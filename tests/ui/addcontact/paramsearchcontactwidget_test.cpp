/*
 * Checks the window that searches by e-mail, nickname or family name, from the typed text to the
 * result table and the Add button. Widgets are looked up by object name, since the tests work on
 * the form as a user would. The window's startSearch is only spied on here: results come from
 * found(), which runs a search directly in the account, and each test hands them to onSearchEnd.
 * The address pattern is tested on its own through CheckEmail, and a last test examines the layout
 * with rows in the table.
 */
#include "emailpattern.h"
#include "fakes/addcontact_world.h"
#include "paramsearchcontactwidget.h"
#include "support/layout_checks.h"
#include <zyl/controls/tiplabel.h>
#include <zyl/kernel/izylaccount.h>

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

namespace {

TEST(SearchEmailPattern, KeepsItsTextAndMatchesWholeLowerCaseAddresses)
{
    // Pins the length of the pattern, so an accidental edit shows even if the addresses below
    // still match.
    EXPECT_EQ(searchEmailPattern().size(), 983);
    AddContactWorld world;
    CParamSearchContactWidget window(nullptr, world.gui.kernel.core);
    struct Case
    {
        char const* text;
        bool accepted;
    };
    // The rejected texts each break one thing: an upper-case ending, no "@", a trailing blank, no
    // dot in the domain, a one-letter ending, nothing at all. "^" passes because its code 0x5E
    // lies between "Z" (0x5A) and "a" (0x61).
    Case const cases[] = {
        { "user@mail.ru", true },
        { "first.last-name_1@sub.example.com", true },
        { "host@mx.10.0.0.1", true },
        { "us^er@mail.ru", true }, // "A-z" takes in the characters between the alphabets
        { "user@mail.RU", false },
        { "usermail.ru", false },
        { "user@mail.ru ", false },
        { "user@ru", false },
        { "user@mail.r", false },
        { "", false },
    };
    for (Case const& item : cases) {
        // Names the address in a failure, which would otherwise show only true against false.
        SCOPED_TRACE(item.text);
        EXPECT_EQ(window.CheckEmail(QString::fromUtf8(item.text)), item.accepted);
    }
}

// The search window over a signed-on Zyl account.
class ParamSearchTest : public testing::Test
{
protected:
    // A widget that is missing or of another type is reported by its name and null is returned, so
    // renaming a widget in the form breaks the tests here.
    template <class T> T* child(char const* a_name) const
    {
        T* const found = m_window.findChild<T*>(QString::fromLatin1(a_name));
        EXPECT_TRUE(found) << a_name;
        return found;
    }
    QLineEdit* line() const { return child<QLineEdit>("lineEditSearch"); }
    QPushButton* searchButton() const { return child<QPushButton>("pushButtonSearch"); }
    QPushButton* addButton() const { return child<QPushButton>("pushButtonAdd"); }
    QTableView* table() const { return child<QTableView>("contactsTableView"); }

    // The results of a search in the account that found these uins.
    Ptr<ISearchResults> found(QStringList const& a_uins)
    {
        // The criteria do not matter to the outcome: the fake connection reports exactly the uins
        // given to answerSearch.
        Ptr<ISearchResults> const results
            = m_world.gui.kernel.zylAccount->search({ { QStringLiteral("nickname"), QStringLiteral("abc") } });
        m_world.answerSearch(a_uins);
        // The finds must have gone through the kernel before the results are handed to the window.
        settleAddContactEvents();
        return results;
    }

    QStringList tableColumn(int a_column) const
    {
        QStringList texts;
        QAbstractItemModel* const model = table()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            texts.append(model->index(row, a_column).data().toString());
        // Sorted, so that the expectations do not depend on the order of the rows.
        texts.sort();
        return texts;
    }

    // What the window says of the outcome, in its own line; no tip floats
    // beside it and vanishes.
    QString said() const
    {
        EXPECT_TRUE(m_window.findChildren<CTipLabel*>().isEmpty());
        // A missing label gives "no line", which differs from every expected text and from the
        // empty string, so it cannot pass for a hidden line.
        auto const* const line = m_window.findChild<QLabel*>(QStringLiteral("labelResult"));
        if (!line)
            return QStringLiteral("no line");
        EXPECT_EQ(line->textFormat(), Qt::PlainText);
        return line->isVisibleTo(&m_window) ? line->text() : QString();
    }

    // The window is built on the world's core, so the world comes first and is destroyed last.
    AddContactWorld m_world;
    CParamSearchContactWidget m_window { nullptr, m_world.gui.kernel.core };
};

TEST_F(ParamSearchTest, EmailModeEnablesSearchOnlyForAnAddress)
{
    // E-mail is the kind chosen at the start, so the empty line keeps the button disabled.
    EXPECT_TRUE(child<QRadioButton>("radioButtonEmail")->isChecked());
    EXPECT_FALSE(searchButton()->isEnabled());
    line()->setText(QStringLiteral("user@mail.ru"));
    EXPECT_TRUE(searchButton()->isEnabled());
    // Differs from the accepted address only in the case of its ending.
    line()->setText(QStringLiteral("user@mail.RU"));
    EXPECT_FALSE(searchButton()->isEnabled());
    line()->setText(QStringLiteral("usermail.ru"));
    EXPECT_FALSE(searchButton()->isEnabled());
}

TEST_F(ParamSearchTest, NicknameModeNeedsThreeCharactersToSearchAndSendsOneKey)
{
    m_window.show();
    QSignalSpy searches(&m_window, SIGNAL(startSearch(QHash<QString, QVariant>)));
    child<QRadioButton>("radioButtonNick")->click();
    line()->setText(QStringLiteral("ab"));
    // The button is enabled with two characters already; the minimum of three is applied when the
    // search is started, by click and by Enter alike.
    EXPECT_TRUE(searchButton()->isEnabled());
    QTest::mouseClick(searchButton(), Qt::LeftButton);
    QTest::keyClick(line(), Qt::Key_Return);
    EXPECT_EQ(searches.count(), 0);
    // The table is disabled during a search, so an enabled one shows that none began.
    EXPECT_TRUE(table()->isEnabled());

    line()->setText(QStringLiteral("abc"));
    QTest::mouseClick(searchButton(), Qt::LeftButton);
    ASSERT_EQ(searches.count(), 1);
    QHash<QString, QVariant> const expected { { QStringLiteral("nickname"), QStringLiteral("abc") } };
    // The hash holds the chosen kind as its only key; the other kinds are not sent along empty.
    EXPECT_EQ(searches.first().first().value<QVariantHash>(), expected);
    EXPECT_FALSE(table()->isEnabled()) << "while the search runs";
    EXPECT_FALSE(addButton()->isEnabled());
    EXPECT_TRUE(searchButton()->isEnabled()) << "a new search may start meanwhile";
}

TEST_F(ParamSearchTest, ChoosingAnotherKindReevaluatesTheTypedText)
{
    m_window.show();
    // "ab" is no address but is enough for a family name, so the button has to change with the
    // kind while the text stays the same.
    line()->setText(QStringLiteral("ab"));
    EXPECT_FALSE(searchButton()->isEnabled());
    child<QRadioButton>("radioButtonFamily")->click();
    EXPECT_TRUE(searchButton()->isEnabled());
    child<QRadioButton>("radioButtonEmail")->click();
    EXPECT_FALSE(searchButton()->isEnabled());
}

TEST_F(ParamSearchTest, TheTableHasSixColumnsAndShowsTheResults)
{
    EXPECT_EQ(table()->model()->columnCount(), 6);
    EXPECT_TRUE(table()->verticalHeader()->isHidden());
    EXPECT_FALSE(table()->showGrid());
    // The icon column is 20 pixels wide before the window is shown and must keep that width
    // afterwards, when the last column stretches.
    EXPECT_EQ(table()->columnWidth(0), 20);
    // The last column stretches to the shown table's width, but never below
    // its widest word.
    EXPECT_GT(table()->columnWidth(5), table()->fontMetrics().horizontalAdvance(QStringLiteral("Не указан")));
    m_window.show();
    EXPECT_EQ(table()->columnWidth(0), 20);
    QStringList headers;
    for (int section = 0; section < 6; ++section)
        headers.append(table()->model()->headerData(section, Qt::Horizontal).toString());
    // The headers are in English because this test loads no translation.
    EXPECT_EQ(headers, (QStringList { "", "Account", "E-mail", "Nick", "Second Name", "Sex" }));

    m_window.onSearchEnd(found({ QStringLiteral("551"), QStringLiteral("552") }));
    EXPECT_EQ(tableColumn(1), (QStringList { "551", "552" }));
    EXPECT_EQ(tableColumn(0), (QStringList { "Unknown...", "Unknown..." }));
    // answerSearch gives the contacts only a nick, so their sex is unspecified.
    EXPECT_EQ(tableColumn(5), (QStringList { "Не указан", "Не указан" }));
    // Only the first column carries an icon; the uin beside it has no decoration.
    EXPECT_EQ(table()->model()->index(0, 0).data(Qt::DecorationRole).userType(), QMetaType::QIcon);
    EXPECT_FALSE(table()->model()->index(0, 1).data(Qt::DecorationRole).isValid());
    EXPECT_TRUE(table()->isEnabled());
    EXPECT_FALSE(addButton()->isEnabled()) << "until a row is clicked";
    EXPECT_EQ(said(), QStringLiteral("Поиск завершён"));
}

TEST_F(ParamSearchTest, ASearchThatFindsNobodySaysSo)
{
    m_window.show();
    // An empty result is still a finished search: the table is usable again and the line says that
    // nothing was found.
    m_window.onSearchEnd(found({}));
    EXPECT_EQ(table()->model()->rowCount(), 0);
    EXPECT_TRUE(table()->isEnabled());
    EXPECT_EQ(said(), QStringLiteral("Ничего не найдено"));
    // A new search starts without the old outcome.
    child<QRadioButton>("radioButtonNick")->click();
    line()->setText(QStringLiteral("abc"));
    // Nothing relays startSearch in this fixture, so no search runs in the account. Starting one
    // is enough to clear the line.
    QTest::keyClick(line(), Qt::Key_Return);
    EXPECT_EQ(said(), QString());
}

TEST_F(ParamSearchTest, AddingHandsOnANewContactAndSaysSoOfAListedOne)
{
    m_window.show();
    QSignalSpy adds(&m_window, SIGNAL(addSearched(ContactPtr, QString)));
    m_window.onSearchEnd(found({ QStringLiteral("300") }));
    // The rectangle is in viewport coordinates, so the clicks go to viewport() and not to the
    // table. It serves for the second result too, whose only row takes the same place.
    QRect const firstRow = table()->visualRect(table()->model()->index(0, 1));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, firstRow.center());
    // The button stays disabled until a row is clicked, and a click on a disabled button would do
    // nothing.
    ASSERT_TRUE(addButton()->isEnabled());
    QTest::mouseClick(addButton(), Qt::LeftButton);
    EXPECT_EQ(adds.count(), 0);
    EXPECT_EQ(said(), QStringLiteral("Контакт уже находится в контакт листе"));

    // "555" is not in the world's list, so this time the contact is handed on.
    m_window.onSearchEnd(found({ QStringLiteral("555") }));
    QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, firstRow.center());
    QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, firstRow.center());
    // At least one, as the test leaves open how many adds a click with a double click may cause.
    ASSERT_GE(adds.count(), 1);
    EXPECT_EQ(adds.first().at(0).value<ContactPtr>()->uin(), QStringLiteral("555"));
    EXPECT_EQ(table()->model()->rowCount(), 1) << "the row stays";
}

TEST_F(ParamSearchTest, AfterAnErrorAddIsUsableButRemovesAndSendsNothing)
{
    QSignalSpy adds(&m_window, SIGNAL(addSearched(ContactPtr, QString)));
    // The slot is called by its name, so renaming it is not noticed by the compiler but only when
    // the test runs.
    QMetaObject::invokeMethod(&m_window, "searchError");
    EXPECT_TRUE(table()->isEnabled());
    // Unlike after a finished search, Add is enabled here without a row. With the table empty the
    // click must have no effect.
    EXPECT_TRUE(addButton()->isEnabled());
    QTest::mouseClick(addButton(), Qt::LeftButton);
    EXPECT_EQ(adds.count(), 0);
    EXPECT_EQ(table()->model()->rowCount(), 0);
}

} // namespace

TEST_F(ParamSearchTest, TheWindowShowsItsTextsWholeWithResults)
{
    m_window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_window));
    // The rows arrive after the window is exposed, so the picture and the layout check include a
    // filled table.
    m_window.onSearchEnd(found({ QStringLiteral("551"), QStringLiteral("552") }));
    EXPECT_TRUE(savePicture(&m_window, QStringLiteral("search")));
    QStringList const faults = layoutFaults(&m_window);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}
