/*
 * Checks the tables the back end creates, the column check that decides whether a table is usable,
 * and the rules SQLite enforces on the stored rows. The expected CREATE texts come from
 * historyFiles and not from the product, so a changed text shows up here. The column check is
 * called directly on small files with a single table, while the other tests go through open().
 */
#include "fakes/backend_fixture.h"
#include "support/recording_sink.h"
#include "tables.h"

#include <weftline/logger/levels.h>

#include <QSqlDatabase>

#include <algorithm>
#include <string>

namespace {

using namespace historyFiles;
namespace tables = NHistory::db::tables;

using Schema = BackEndTest;

// The whole line has to be equal; a line that merely contains the text does not count.
bool logged(std::vector<std::wstring> const& a_lines, std::wstring const& a_text)
{
    return std::find(a_lines.begin(), a_lines.end(), a_text) != a_lines.end();
}

TEST_F(Schema, NewFileHoldsTheFiveTablesAsWrittenAndOpensAgainUnchanged)
{
    m_backEnd.open(m_path);
    m_backEnd.close();

    // A set, because the order of creation does not matter. Equality also rules out any additional
    // table.
    QSet<QString> stored;
    for (QVariantList const& row : rows(QStringLiteral("SELECT sql FROM sqlite_master WHERE type='table'")))
        stored.insert(row.value(0).toString());
    EXPECT_EQ(stored, (QSet<QString> { kTalkers, kConversations, kMembers, kMessages, kVersion }));
    EXPECT_EQ(rows(QStringLiteral("SELECT version FROM Version")), (QList<QVariantList> { { 2 } }));

    // The row is a marker: a rebuild at the second opening would lose it. Emptying the log first
    // keeps the lines of the first opening out of the check.
    exec(m_path, { QStringLiteral("INSERT INTO Talkers (Uin, Protocol) VALUES ('42', 'icq')") });
    logRecords().take();
    m_backEnd.open(m_path);
    EXPECT_FALSE(logged(logRecords().take(mlog::LL_INFO), L"[db] [begin] recreate"));
    EXPECT_EQ(value(QStringLiteral("SELECT Uin FROM Talkers")).toString(), QStringLiteral("42"));
}

// The driver reports the affinity of the declared type, not its text.
TEST_F(Schema, ColumnCheckComparesTheTypesTheDriverReports)
{
    struct Case
    {
        char const* name;
        QString create;
        QString table;
        tables::ColumnMap (*columns)();
        bool valid;
        std::wstring error;
    };
    // The check stops at the first bad column in the order of the names, so one line is expected
    // even when every column is missing. For Conversations that is Finish, which sorts before Id,
    // and for Messages it is Comment, which sorts before Content. Extra columns are accepted; INT
    // passes for INTEGER and TEXT for STRING, but BLOB does not.
    Case const cases[] = {
        { "as created", kConversations, QStringLiteral("Conversations"), &tables::conversations, true, {} },
        { "missing table", kTalkers, QStringLiteral("Conversations"), &tables::conversations, false,
            L"Field Finish in table Conversations is invalide" },
        { "extra columns", QStringLiteral("CREATE TABLE Talkers (Id INTEGER, Uin STRING, Protocol STRING, Note BLOB)"),
            QStringLiteral("Talkers"), &tables::talkers, true, {} },
        { "INT and TEXT", QStringLiteral("CREATE TABLE Talkers (Id INT, Uin TEXT, Protocol TEXT)"),
            QStringLiteral("Talkers"), &tables::talkers, true, {} },
        { "other type", QStringLiteral("CREATE TABLE Talkers (Id INTEGER, Uin BLOB, Protocol STRING)"),
            QStringLiteral("Talkers"), &tables::talkers, false, L"Field Uin in table Talkers is invalide" },
        { "first in key order", QStringLiteral("CREATE TABLE Messages (Id INTEGER)"), QStringLiteral("Messages"),
            &tables::messages, false, L"Field Comment in table Messages is invalide" },
    };
    int index = 0;
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        // Each case gets a file of its own, check0.sqlite, check1.sqlite and so on, so no table is
        // left over from the case before.
        QString const path = m_dir.filePath(QStringLiteral("check%1.sqlite").arg(index++));
        exec(path, { item.create });
        logRecords().take();
        bool valid = false;
        {
            // The block ends the life of db before the connection is removed, and the removal
            // frees the name for the next case.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(path);
            ASSERT_TRUE(db.open());
            valid = tables::check(db, item.table, item.columns());
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        EXPECT_EQ(valid, item.valid);
        std::vector<std::wstring> const errors = logRecords().take(mlog::LL_ERROR);
        // Compares the complete list of errors: a valid table must log none and an invalid one
        // exactly one.
        EXPECT_EQ(errors, item.error.empty() ? std::vector<std::wstring>() : std::vector<std::wstring> { item.error });
    }
}

TEST_F(Schema, TableRulesIgnoreRepeatedMembersAndServerIds)
{
    m_backEnd.open(m_path);
    // The repeated inserts have to succeed quietly, as exec would report a failing statement. ON
    // CONFLICT IGNORE drops the second row instead of raising an error.
    exec(m_path,
        {
            QStringLiteral("INSERT INTO ConversationMemebers (ConvId, TalkerId) VALUES (1, 2)"),
            QStringLiteral("INSERT INTO ConversationMemebers (ConvId, TalkerId) VALUES (1, 2)"),
            QStringLiteral("INSERT INTO Messages (ServerId) VALUES (7)"),
            QStringLiteral("INSERT INTO Messages (ServerId) VALUES (7)"),
            QStringLiteral("INSERT INTO Messages (ServerId) VALUES (NULL)"),
            QStringLiteral("INSERT INTO Messages (ServerId) VALUES (NULL)"),
        });
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ConversationMemebers")).toInt(), 1);
    // One row with server id 7 and both rows with NULL remain, which makes 3: SQLite treats NULLs
    // as different from each other under UNIQUE, so many messages may lack a server id.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Messages")).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("SELECT Type FROM Messages WHERE ServerId=7")).toString(), QStringLiteral("text"));
}

} // namespace
