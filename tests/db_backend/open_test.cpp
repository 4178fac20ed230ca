/*
 * Opens history files in many states and checks what the back end leaves on disk, logs and tells
 * the user. Damaged files with history in them go through expectKeptAndRebuilt, which compares the
 * file before the opening with the copy after it. The other tests cover files that are built
 * fresh, refused, converted or repaired in place. Files are prepared with raw SQL or raw bytes
 * while the back end has them closed, and logRecords().take() is called before an opening whose
 * log matters.
 */
#include "fakes/backend_fixture.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>
#include <weftline/sequence/exception.h>
#include <weftline/sequence/notification_interfaces.h>
#include <zyl/db_backend/dberrors.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

namespace {

using namespace historyFiles;
using namespace NHistory::db;

QString const kNewerVersion
    = QStringLiteral("Похоже, что история была создана в более новой версии ZYL. Попробуйте обновить программу.");

// The error the opening raised, or an empty exception.
sequence::exception openFailure(CBackEnd& a_backEnd, QString const& a_path)
{
    try {
        a_backEnd.open(a_path);
    } catch (sequence::exception const& error) {
        return error;
    }
    return sequence::exception();
}

// Matches a whole log line, not a part of one.
bool contains(std::vector<std::wstring> const& a_lines, std::wstring const& a_text)
{
    return std::find(a_lines.begin(), a_lines.end(), a_text) != a_lines.end();
}

// Both suite names, OpenDamaged and Open, run on this one fixture; they differ only in how the
// tests are grouped.
class OpenDamaged : public BackEndTest
{
protected:
    QStringList copies() const
    {
        // The folder is new for each test, so a match can only come from an opening made in that
        // same test.
        return QDir(m_dir.path()).entryList({ QStringLiteral("history.sqlite.damaged-*") }, QDir::Files);
    }

    // Opens the file and expects it rebuilt, the old bytes kept beside it
    // and the user told where.
    void expectKeptAndRebuilt()
    {
        // The bytes have to be read first, since the opening replaces what stands at this path.
        QByteArray const before = bytes(m_path);
        m_backEnd.open(m_path);
        QStringList const kept = copies();
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_EQ(kept.size(), 1);
        QString const copy = m_dir.filePath(kept.first());
        EXPECT_EQ(bytes(copy), before);
        // One row of version 2 and empty tables show that the new file starts from nothing: rows
        // of the old one live on only in the copy.
        EXPECT_EQ(rows(QStringLiteral("SELECT version FROM Version")), (QList<QVariantList> { { 2 } }));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Messages")).toInt(), 0);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Talkers")).toInt(), 0);
        auto const shown = popups();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.front().title, QStringLiteral("@error@"));
        // The user sees the path with the platform's separators, so the expected path is converted
        // before the search.
        EXPECT_TRUE(shown.front().text.contains(QDir::toNativeSeparators(copy))) << shown.front().text.toStdString();
    }
};

using Open = OpenDamaged;

// The tables themselves are well formed; the second Version row is the damage. The one message is
// what makes a copy necessary: the same two rows over empty tables leave none in
// FilesWithoutHistoryAreBuiltFresh.
TEST_F(OpenDamaged, TwoVersionRowsOverHistoryKeepACopy)
{
    createSchema(m_path, { 2, 2 });
    exec(m_path, { QStringLiteral("INSERT INTO Messages (PlainText) VALUES ('keep me')") });
    expectKeptAndRebuilt();
}

TEST_F(OpenDamaged, MessagesWithoutSearchDataKeepACopy)
{
    // Messages lacks just the SearchData column among its names, and the only stored history is a
    // talker. A talker without any message is thus enough for the file to be kept.
    exec(m_path,
        {
            kTalkers,
            kConversations,
            kMembers,
            QStringLiteral("CREATE TABLE Messages ( Id INTEGER NOT NULL, ServerId INTEGER, Sender INTEGER, Receiver "
                           "INTEGER, Sent INTEGER, Delivered INTEGER, Type STRING, ConversationId INTEGER, PlainText "
                           "TEXT, Content TEXT, Comment TEXT, ServerSent INTEGER, PRIMARY KEY (Id) )"),
            kVersion,
            QStringLiteral("INSERT INTO Version VALUES (2)"),
            QStringLiteral("INSERT INTO Talkers (Uin, Protocol) VALUES ('42', 'icq')"),
        });
    // Drops what was logged so far, so that the error looked for below comes from this opening.
    logRecords().take();
    expectKeptAndRebuilt();
    EXPECT_TRUE(contains(logRecords().take(mlog::LL_ERROR), L"Field SearchData in table Messages is invalide"));
    // The stored text equals the full CREATE text, so the table was made anew and not patched by
    // adding a column.
    EXPECT_EQ(value(QStringLiteral("SELECT sql FROM sqlite_master WHERE name='Messages'")).toString(), kMessages);
}

// A damaged file of an older version is kept before the conversion writes.
TEST_F(OpenDamaged, DamagedOldVersionIsKeptBeforeItIsConverted)
{
    // Talkers has no Protocol, the column a conversion from version 1 rewrites. The byte
    // comparison in expectKeptAndRebuilt would fail if anything were written to the file before
    // the copy is made.
    exec(m_path,
        {
            QStringLiteral("CREATE TABLE Talkers ( Id INTEGER NOT NULL, Uin STRING, PRIMARY KEY (Id) )"),
            kConversations,
            kMembers,
            kMessages,
            kVersion,
            QStringLiteral("INSERT INTO Version VALUES (1)"),
            QStringLiteral("INSERT INTO Talkers (Uin) VALUES ('42')"),
        });
    expectKeptAndRebuilt();
}

TEST_F(OpenDamaged, BytesSQLiteCannotReadAreKeptAndTheHistoryBegunAnew)
{
    QFile file(m_path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file does not begin with the SQLite header, so its tables cannot be looked into. Unlike
    // a 0-byte file it is treated as something to lose, and a copy is kept.
    file.write(QByteArray(4096, 'x'));
    file.close();
    expectKeptAndRebuilt();
}

// The header is intact and SQLite opens the file; the first statement
// that reads the broken table reports the damage.
TEST_F(OpenDamaged, ADamagedTablePageIsKeptAndTheSessionsMessagesStored)
{
    m_backEnd.open(m_path);
    Buddy const me = buddy("100");
    quint64 const old = m_backEnd.insertConversation(conversation({ me }, kT));
    // Enough rows for the table to span several pages.
    for (int i = 0; i < 40; ++i)
        m_backEnd.insertMessage(message(old, me, me, QString(400, QLatin1Char('a' + i % 26)), kT + i));
    // The file is edited by hand below, so the back end has to let go of it first.
    m_backEnd.close();
    int const pageSize = value(QStringLiteral("PRAGMA page_size")).toInt();
    int const root = value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name='Messages'")).toInt();
    // Page 1 holds the file header and sqlite_master. Damage there would hit the opening itself
    // instead of the first read of Messages. The check also stops the test if the select found no
    // table, as toInt() then gives 0.
    ASSERT_GT(root, 1);
    QFile file(m_path);
    // ReadWrite keeps the rest of the file, whereas WriteOnly alone would truncate it.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // SQLite counts pages from 1, so page n starts at (n - 1) * pageSize: root page 5 with
    // 4096-byte pages starts at byte 16384.
    ASSERT_TRUE(file.seek(qint64(root - 1) * pageSize));
    // The first byte of a b-tree page names its kind, and 0xFF is not a valid kind, so SQLite
    // reports corruption when it reads this page.
    file.write(QByteArray(64, '\xFF'));
    file.close();

    expectKeptAndRebuilt();
    // The back end is still open after the rebuild, and the same object must go on storing into
    // the new file without a second open.
    quint64 const now = m_backEnd.insertConversation(conversation({ me }, kT + 1000));
    m_backEnd.insertMessage(message(now, me, me, QStringLiteral("after the damage"), kT + 1001));
    // The single row shows that none of the 40 earlier messages came over into the new file.
    EXPECT_EQ(rows(QStringLiteral("SELECT PlainText FROM Messages")),
        (QList<QVariantList> { { QStringLiteral("after the damage") } }));
}

// Nothing to lose: no copy and no word to the user.
TEST_F(OpenDamaged, FilesWithoutHistoryAreBuiltFresh)
{
    struct Case
    {
        char const* name;
        QStringList statements;
    };
    // The second case has the damage of TwoVersionRowsOverHistoryKeepACopy but no rows in the
    // history tables. The third has rows, but in a table that is not part of the history.
    Case const cases[] = {
        { "0-byte file", {} },
        { "two Version rows, empty tables",
            { kTalkers, kConversations, kMembers, kMessages, kVersion, QStringLiteral("INSERT INTO Version VALUES (2)"),
                QStringLiteral("INSERT INTO Version VALUES (2)") } },
        { "tables of another program",
            { QStringLiteral("CREATE TABLE Notes (Text TEXT)"),
                QStringLiteral("INSERT INTO Notes VALUES ('theirs')") } },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        QFile::remove(m_path);
        // Creating the file empty makes the first case an existing 0-byte file rather than a
        // missing one; the other cases fill it with their statements.
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        if (!item.statements.isEmpty())
            exec(m_path, item.statements);
        m_backEnd.open(m_path);
        m_backEnd.close();
        // The folder is shared by all the cases, so a copy left by one would show up in the next
        // as well.
        EXPECT_TRUE(copies().isEmpty());
        EXPECT_TRUE(popups().empty());
        EXPECT_EQ(rows(QStringLiteral("SELECT version FROM Version")), (QList<QVariantList> { { 2 } }));
    }
    // Reads the file the last case left behind, so the case with Notes has to stay last. The
    // history tables were added beside the foreign table without touching it.
    EXPECT_EQ(value(QStringLiteral("SELECT Text FROM Notes")).toString(), QStringLiteral("theirs"));
}

TEST_F(Open, NewerOrUndeterminedVersionFailsAndLeavesTheFileAsItWas)
{
    struct Case
    {
        int version;
        QString message;
        char const* logged;
    };
    // The current version is 2, so 3 stands for a file from a newer program and 0 for a version
    // that cannot be told.
    Case const cases[] = {
        { 3, kNewerVersion, "unknown" },
        { 0, QStringLiteral("Версия базы истории переписки не определена. Возможно, база повреждена."), "invalide" },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.version);
        QFile::remove(m_path);
        createSchema(m_path, { item.version });
        exec(m_path, { QStringLiteral("INSERT INTO Talkers (Uin, Protocol) VALUES ('42', 'icq://')") });
        QByteArray const before = bytes(m_path);
        logRecords().take();
        sequence::exception const error = openFailure(m_backEnd, m_path);
        // The raised error is itself a notification carrying the user's text. The cast must
        // succeed before message() and caption() can be checked.
        auto const* shown = dynamic_cast<INotification const*>(error.get());
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->message(), item.message);
        EXPECT_EQ(shown->caption(), QStringLiteral("@error@"));
        EXPECT_EQ(bytes(m_path), before);
        // The attempt is logged before the version is refused, and the line is compared whole, so
        // its wording here has to match the logged one exactly.
        std::wstring const conversion = L"current db verstion is " + QString::fromLatin1(item.logged).toStdWString()
            + L". Convert to with network(1)";
        EXPECT_TRUE(contains(logRecords().take(mlog::LL_INFO), conversion));
    }
    // The failed opening let its connection go: a later one starts clean.
    QFile::remove(m_path);
    m_backEnd.open(m_path);
}

TEST_F(Open, VersionOneTalkersGetTheirNetworks)
{
    createSchema(m_path, { 1 });
    exec(m_path,
        {
            QStringLiteral("INSERT INTO Talkers (Id, Uin, Protocol) VALUES (1, '1', 'icq://')"),
            QStringLiteral("INSERT INTO Talkers (Id, Uin, Protocol) VALUES (2, '2', 'aim://')"),
            QStringLiteral("INSERT INTO Talkers (Id, Uin, Protocol) VALUES (3, '3', 'xmpp://')"),
            QStringLiteral("INSERT INTO Talkers (Id, Uin, Protocol) VALUES (4, '4', 'ICQ://')"),
        });
    m_backEnd.open(m_path);
    EXPECT_EQ(rows(QStringLiteral("SELECT Protocol FROM Talkers ORDER BY Id")),
        (QList<QVariantList> { { QStringLiteral("icq") }, { QStringLiteral("icq") }, { QStringLiteral("jabber") },
            { QStringLiteral("ICQ://") } }));
    EXPECT_EQ(rows(QStringLiteral("SELECT version FROM Version")), (QList<QVariantList> { { 2 } }));
    EXPECT_TRUE(copies().isEmpty());
}

// What an interrupted run leaves is repaired; a message never to be sent
// stays so.
TEST_F(Open, OpeningRepairsTheMarksOfAnInterruptedRun)
{
    createSchema(m_path);
    // Conversations 1 and 2 have an open end, written as 4294967295 and as NULL, while 3 has a
    // plain 0. Only conversation 1 has a non-zero ServerId, which decides below whether Sync may
    // stay set.
    exec(m_path,
        {
            QStringLiteral("INSERT INTO Conversations (Id, Finish, ServerId, ServerSent, Sync) VALUES (1, 4294967295, "
                           "5, 1, 1)"),
            QStringLiteral("INSERT INTO Conversations (Id, Finish, ServerId, ServerSent, Sync) VALUES (2, NULL, 0, 0, "
                           "1)"),
            QStringLiteral("INSERT INTO Conversations (Id, Finish, ServerId, ServerSent, Sync) VALUES (3, 0, NULL, 0, "
                           "1)"),
            QStringLiteral("INSERT INTO Messages (Id, ServerSent) VALUES (1, 1)"),
            QStringLiteral("INSERT INTO Messages (Id, ServerSent) VALUES (2, 2)"),
        });
    // The repair writes the time of the opening, so the clock is read on both sides of it and the
    // stored second must lie between the two.
    qint64 const before = QDateTime::currentSecsSinceEpoch();
    m_backEnd.open(m_path);
    qint64 const after = QDateTime::currentSecsSinceEpoch();
    QList<QVariantList> const conversations
        = rows(QStringLiteral("SELECT Finish, ServerSent, Sync FROM Conversations ORDER BY Id"));
    ASSERT_EQ(conversations.size(), 3);
    for (int row : { 0, 1 }) {
        EXPECT_GE(conversations[row][0].toLongLong(), before);
        EXPECT_LE(conversations[row][0].toLongLong(), after);
    }
    // A Finish of 0 is not taken for an open end and is left alone.
    EXPECT_EQ(conversations[2][0].toLongLong(), 0);
    // ServerSent 1 falls back to 0. Sync stays 1 for the conversation with server id 5 and is
    // cleared for those with 0 or NULL.
    EXPECT_EQ(conversations[0][1].toInt(), 0);
    EXPECT_EQ(conversations[0][2].toInt(), 1);
    EXPECT_EQ(conversations[1][2].toInt(), 0);
    EXPECT_EQ(conversations[2][2].toInt(), 0);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT ServerSent FROM Messages ORDER BY Id")), (QList<QVariantList> { { 0 }, { 2 } }));
}

// Tests run as root: a regular file stands where the folder must be.
TEST_F(Open, FileThatCannotBeOpenedRaisesOpenError)
{
    // Root is not held back by permission bits, so a read-only folder would not make the opening
    // fail. A path that goes through a regular file fails for every user.
    QFile blocker(m_dir.filePath(QStringLiteral("account")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    logRecords().take();
    sequence::exception const error = openFailure(m_backEnd, m_dir.filePath(QStringLiteral("account/history.sqlite")));
    auto const* failure = dynamic_cast<openError const*>(error.get());
    ASSERT_NE(failure, nullptr);
    EXPECT_STREQ(failure->what(), "dbError: openError");
    // The parameter must hold some text; its wording is left open.
    EXPECT_FALSE(failure->param().trimmed().isEmpty());
    std::vector<std::wstring> const errors = logRecords().take(mlog::LL_ERROR);
    ASSERT_FALSE(errors.empty());
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // rest of the line free.
    EXPECT_EQ(errors.front().rfind(L"open history db error: ", 0), 0u);
}

// The history holds every conversation: the file and the journal of a
// write are the owner's alone, for a new file and for one an older run left.
TEST_F(Open, TheHistoryAndItsJournalAreTheOwnersAlone)
{
    // Qt reports the owner's rights and the current user's rights as separate flags. Both pairs
    // are set for a file one owns, so the comparison needs all four.
    QFileDevice::Permissions const ownerOnly
        = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    for (bool const existing : { false, true }) {
        SCOPED_TRACE(existing);
        QFile::remove(m_path);
        if (existing) {
            createSchema(m_path);
            // Loosens the older file on purpose, so that the opening has something to tighten.
            QFile::setPermissions(m_path, ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        }
        m_backEnd.open(m_path);
        EXPECT_EQ(QFileInfo(m_path).permissions(), ownerOnly);
        {
            // A second connection writes while the back end keeps the file open. SQLite gives a
            // journal the permissions of its database file, so any writer's journal depends on
            // what the opening set.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            other.setDatabaseName(m_path);
            ASSERT_TRUE(other.open());
            QSqlQuery query(other);
            ASSERT_TRUE(query.exec(QStringLiteral("BEGIN IMMEDIATE")));
            ASSERT_TRUE(query.exec(QStringLiteral("INSERT INTO Talkers (Uin, Protocol) VALUES ('42', 'icq')")));
            // The rollback journal appears with the first change and goes away at COMMIT, so it
            // has to be examined in between.
            QString const journal = m_path + QStringLiteral("-journal");
            EXPECT_TRUE(QFileInfo::exists(journal));
            EXPECT_EQ(QFileInfo(journal).permissions(), ownerOnly);
            ASSERT_TRUE(query.exec(QStringLiteral("COMMIT")));
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
        m_backEnd.close();
    }
}

} // namespace
