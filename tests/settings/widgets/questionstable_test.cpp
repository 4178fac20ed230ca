/*
 * Tests a table that edits a stored list of question and answer tasks, with a delete cell in
 * column 0, the question in column 1, the answer in column 2 and a blank row at the end. bind
 * seeds the list and initialises the table; a test then changes cells or clicks them and reads the
 * result back through stored. Expected entries are built with the same function that the fake
 * plug-in uses for new questions, so whole lists can be compared as text.
 */
#include "fakes/fakeantispamplugin.h"
#include "questionstable.h"
#include "widgettestsupport.h"

#include <QHeaderView>
#include <QTest>

namespace {

QString const kQuestionsKey = "questions";
QString const kSecurityGroup = "security";

QString simple(QString const& a_question, QString const& a_answer)
{
    return CFakeAntiSpamPlugin::task(a_question, a_answer);
}

class QuestionsTableTest : public SettingWidgetTest
{
protected:
    // Lets go of the plug-in before the base fixture tears down its own state.
    void TearDown() override
    {
        m_antiSpam = nullptr;
        SettingWidgetTest::TearDown();
    }

    void bind(QuestionsTable& a_table, QStringList const& a_stored, bool a_shared = false)
    {
        // The setting holds a list of variants, not a QStringList; stored converts it back.
        QVariant const value(QVariant(a_stored).toList());
        // An empty account list is not written, which leaves the key unset, while a shared list is
        // written even when empty.
        if (a_shared)
            m_settings->setSharedSetting(kQuestionsKey, value, kSecurityGroup);
        else if (!a_stored.isEmpty())
            m_settings->setSetting(kQuestionsKey, value, kSecurityGroup);
        // Cleared before init, so any write made by the binding itself stays in the log and is
        // noticed.
        m_settings->m_writes.clear();
        a_table.init(m_settings, m_antiSpam, kQuestionsKey, kSecurityGroup, a_shared);
    }

    QStringList stored(bool a_shared = false) const
    {
        QVariant const value = a_shared ? m_settings->sharedSetting(kQuestionsKey, kSecurityGroup)
                                        : m_settings->setting(kQuestionsKey, kSecurityGroup);
        return value.toStringList();
    }

    static QString cell(QuestionsTable const& a_table, int a_row, int a_column)
    {
        return a_table.item(a_row, a_column)->text();
    }

    Ptr<CFakeAntiSpamPlugin> m_antiSpam = _new_ptr(new CFakeAntiSpamPlugin());
};

TEST_F(QuestionsTableTest, AnUnsetListShowsOneBlankRowAndStoresNothing)
{
    QuestionsTable table;
    bind(table, {});

    ASSERT_EQ(table.columnCount(), 3);
    EXPECT_EQ(table.horizontalHeaderItem(0)->text(), QString());
    EXPECT_EQ(table.horizontalHeaderItem(1)->text(), QString("Вопрос"));
    EXPECT_EQ(table.horizontalHeaderItem(2)->text(), QString("Ответ"));
    EXPECT_TRUE(table.verticalHeader()->isHidden());
    EXPECT_TRUE(table.horizontalHeader()->stretchLastSection());

    ASSERT_EQ(table.rowCount(), 1);
    QTableWidgetItem const* const deleteCell = table.item(0, 0);
    EXPECT_EQ(deleteCell->text(), QString("x"));
    EXPECT_EQ(deleteCell->toolTip(), QString("Удалить"));
    EXPECT_EQ(deleteCell->textAlignment(), int(Qt::AlignCenter));
    // Enabled but not editable: the cell can be clicked but not typed into.
    EXPECT_EQ(deleteCell->flags(), Qt::ItemIsEnabled);
    EXPECT_EQ(table.item(0, 1)->flags(), Qt::ItemIsEditable | Qt::ItemIsEnabled);
    EXPECT_EQ(table.item(0, 2)->flags(), Qt::ItemIsEditable | Qt::ItemIsEnabled);
    EXPECT_TRUE(m_settings->m_writes.isEmpty());
}

TEST_F(QuestionsTableTest, TypingIntoTheBlankRowStoresAtOnceAndOpensANewOne)
{
    for (bool const shared : { false, true }) {
        SCOPED_TRACE(shared);
        QuestionsTable table;
        bind(table, {}, shared);

        // Setting an item's text makes the table report a changed cell, which stands in for
        // typing.
        table.item(0, 1)->setText("Столица?");
        // The list is stored before the new blank row is added, so it holds one entry. The next
        // edit stores all rows, and the blank one then appears as an empty task.
        EXPECT_EQ(stored(shared), QStringList { simple("Столица?", "") });
        ASSERT_EQ(table.rowCount(), 2);
        EXPECT_EQ(cell(table, 1, 1), QString());

        table.item(0, 2)->setText("Москва");
        EXPECT_EQ(stored(shared), (QStringList { simple("Столица?", "Москва"), simple("", "") }));
        EXPECT_EQ(table.rowCount(), 2);
        // One write for each edit: adding the blank row must not cause a third.
        EXPECT_EQ(m_settings->m_writes.size(), 2);
    }
}

TEST_F(QuestionsTableTest, ATaskThatIsNotEditableIsShownAsThePluginSaysAndStoredBackUnchanged)
{
    QString const script = CFakeAntiSpamPlugin::task("2+2", "4", QString(), true);
    QuestionsTable table;
    bind(table, { script, simple("Цвет?", "синий") });

    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(cell(table, 0, 1), QString("2+2"));
    EXPECT_EQ(cell(table, 0, 2), QString("4"));
    // The original text travels in the delete cell's user data and is what gets stored. Rows
    // without it, such as the next one, are rebuilt from their cells.
    EXPECT_EQ(table.item(0, 0)->data(Qt::UserRole).toString(), script);
    EXPECT_FALSE(table.item(0, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_TRUE(table.item(1, 0)->data(Qt::UserRole).isNull());

    // Code can change the cell although a user cannot. The row must still be stored as the
    // original script, not with 5.
    table.item(0, 2)->setText("5");
    table.item(1, 2)->setText("красный");
    EXPECT_EQ(stored(), (QStringList { script, simple("Цвет?", "красный"), simple("", "") }));
}

TEST_F(QuestionsTableTest, AnEditableTaskWithADescriptionSurvivesUntilItsRowIsEdited)
{
    // This task is editable, yet the table gets only its description and an empty answer.
    // Rebuilding it from the cells would lose "secret".
    QString const described = CFakeAntiSpamPlugin::task("q", "secret", "Назовите пароль");
    QuestionsTable table;
    bind(table, { described });
    EXPECT_EQ(cell(table, 0, 1), QString("Назовите пароль"));
    EXPECT_EQ(cell(table, 0, 2), QString());

    // Editing the blank row stores the whole list again, so the untouched first row has to go back
    // word for word.
    table.item(1, 1)->setText("new");
    EXPECT_EQ(stored().value(0), described);

    // Once its own row is edited, the task is replaced by a simple one, with the description as
    // its question.
    table.item(0, 2)->setText("typed");
    EXPECT_EQ(stored().value(0), simple("Назовите пароль", "typed"));
}

TEST_F(QuestionsTableTest, AClearedRowIsStoredEmptyAndGoneAfterReopening)
{
    QuestionsTable table;
    bind(table, { simple("Q", "A") });
    table.item(0, 1)->setText(QString());
    table.item(0, 2)->setText(QString());
    EXPECT_EQ(table.rowCount(), 2);
    // The cleared row stays as an empty task beside the trailing blank row, hence two empty
    // entries.
    EXPECT_EQ(stored(), (QStringList { simple("", ""), simple("", "") }));

    QuestionsTable reopened;
    reopened.init(m_settings, m_antiSpam, kQuestionsKey, kSecurityGroup, false);
    // Empty tasks are skipped on loading, which leaves just the fresh blank row.
    EXPECT_EQ(reopened.rowCount(), 1);
}

TEST_F(QuestionsTableTest, ClickingTheDeleteCellRemovesItsRowOnly)
{
    QuestionsTable table;
    bind(table, { simple("Q1", "A1"), simple("Q2", "A2") });
    table.resize(400, 300);
    table.show();
    auto click = [&](int a_row, int a_column) {
        QRect const where = table.visualItemRect(table.item(a_row, a_column));
        // visualItemRect gives viewport coordinates, so the click has to go to the viewport and
        // not to the table.
        QTest::mouseClick(table.viewport(), Qt::LeftButton, Qt::NoModifier, where.center());
    };

    click(0, 1);
    EXPECT_EQ(table.rowCount(), 3);
    EXPECT_TRUE(m_settings->m_writes.isEmpty());

    // The trailing blank row: the remaining rows are stored, then a new blank row appears.
    click(2, 0);
    EXPECT_EQ(stored(), (QStringList { simple("Q1", "A1"), simple("Q2", "A2") }));
    EXPECT_EQ(table.rowCount(), 3);

    // The rows are now Q1, Q2 and a blank one. Since the blank row survives this deletion, it is
    // stored too and no further one is added.
    click(0, 0);
    EXPECT_EQ(stored(), (QStringList { simple("Q2", "A2"), simple("", "") }));
    EXPECT_EQ(table.rowCount(), 2);
}

TEST_F(QuestionsTableTest, AStoredTextThatIsNotJsonReachesTheCallerAndLeavesTheTableWorking)
{
    QuestionsTable table;
    // The second entry makes the plug-in throw while the table loads, and the exception has to
    // pass through init.
    EXPECT_THROW(bind(table, { simple("Q", "A"), "not json" }), std::runtime_error);

    table.load({});
    ASSERT_EQ(table.rowCount(), 1);
    // A table that still ignored cell changes after the interrupted load would store nothing here.
    table.item(0, 1)->setText("Q");
    EXPECT_EQ(stored(), QStringList { simple("Q", "") });
}

TEST_F(QuestionsTableTest, ColumnWidthsFollowTheTableWidth)
{
    QuestionsTable table;
    bind(table, { simple("Q", "A") });
    table.resize(400, 300);
    table.show();
    QTest::qWait(0);

    int const side = table.rowHeight(0);
    ASSERT_GT(side, 0);
    EXPECT_EQ(table.columnWidth(0), side);
    // The question column takes the table width less 100 and less the square delete column.
    // Widening the table by 50 therefore adds 50 here and leaves the answer column as it was.
    EXPECT_EQ(table.columnWidth(1), 400 - 100 - side);
    int const rest = table.columnWidth(2);

    table.resize(450, 300);
    QTest::qWait(0);
    EXPECT_EQ(table.columnWidth(0), side);
    EXPECT_EQ(table.columnWidth(1), 450 - 100 - side);
    EXPECT_EQ(table.columnWidth(2), rest);
}

} // namespace
