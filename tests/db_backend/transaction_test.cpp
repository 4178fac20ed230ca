/*
 * Drives the transaction guard of the back end through commit, rollback, a failed commit and
 * misuse. A guard that leaves its scope without a commit undoes its batch, and the back end must
 * then also drop the talker ids it cached during that batch, or they would name rows that no
 * longer exist. Cache hits are told from file reads by the trace lines in the shared log, so the
 * log has to be emptied just before the call under test.
 */
#include "fakes/backend_fixture.h"
#include "support/assertion.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>
#include <weftline/logger/log.h>
#include <weftline/logger/module_logger.h>
#include <weftline/sequence/exception.h>
#include <zyl/db_backend/dberrors.h>
#include <zyl/db_backend/transaction.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

namespace {

using NHistory::db::Trasaction;

using Transactions = BackEndTest;

std::wstring const kTalkerQuery = L"query id from db for ";

// Whether the back end asked the file for a talker since the last call.
bool askedTheFile()
{
    // Taking the records also empties the log, so a second call reports on what happened after
    // this one.
    std::vector<std::wstring> const lines = logRecords().take(mlog::LL_TRACE);
    return std::any_of(
        lines.begin(), lines.end(), [](std::wstring const& a_line) { return a_line.rfind(kTalkerQuery, 0) == 0; });
}

TEST_F(Transactions, RollbackForgetsTalkersOfTheBatchAndCommitKeepsThem)
{
    m_backEnd.open(m_path);
    Buddy const dropped = buddy("1");
    Buddy const kept = buddy("2");
    {
        Trasaction batch(&m_backEnd);
        batch.begin();
        // There is no commit after this, so the end of the scope rolls the new talker back.
        m_backEnd.buddyIdInDB(dropped);
    }
    {
        Trasaction batch(&m_backEnd);
        batch.begin();
        m_backEnd.buddyIdInDB(kept);
        batch.commit();
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT Uin FROM Talkers")), (QList<QVariantList> { { QStringLiteral("2") } }));
    // Drops the query lines that the two batches wrote, which would otherwise make the next check
    // report a file read.
    logRecords().take();
    m_backEnd.buddyIdInDB(kept);
    EXPECT_FALSE(askedTheFile());
    m_backEnd.buddyIdInDB(dropped);
    EXPECT_TRUE(askedTheFile());
}

TEST_F(Transactions, LinesAreWrittenFromLevelEightOn)
{
    m_backEnd.open(m_path);
    auto* log = dynamic_cast<mlog::module_logger<wchar_t>*>(logger());
    for (int level : { 6, 8 }) {
        SCOPED_TRACE(level);
        log->set_level(level);
        // Clears what the previous round left, including lines written when its guard was
        // destroyed at full trace level.
        logRecords().take();
        Trasaction batch(&m_backEnd);
        batch.begin();
        batch.rollback();
        log->set_level(mlog::LL_TRACE);
        std::vector<std::wstring> const lines = logRecords().take(8);
        // One begin and one rollback give two lines at level 8 and none at level 6.
        EXPECT_EQ(lines.size(), level == 8 ? 2u : 0u);
    }
}

// Another connection reads while the batch commits: the commit fails, the
// batch is rolled back whole and its talkers are forgotten.
TEST_F(Transactions, FailedCommitRaisesWriteErrorAndRollsTheBatchBack)
{
    // With no waiting time the commit fails at once. The lock it needs is held by this same
    // thread, so waiting could not help.
    m_backEnd.setBusyTimeout(0);
    m_backEnd.open(m_path);
    Buddy const me = buddy("100");
    Buddy const you = buddy("200");
    sequence::exception failure;
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        reader.setDatabaseName(m_path);
        ASSERT_TRUE(reader.open());
        // In SQLite a plain BEGIN takes no lock. The shared lock comes with the first row read
        // below and lasts while this transaction is open.
        ASSERT_TRUE(reader.transaction());
        {
            QSqlQuery read(reader);
            ASSERT_TRUE(read.exec(QStringLiteral("SELECT version FROM Version")));
            ASSERT_TRUE(read.next());
            Trasaction batch(&m_backEnd);
            batch.begin();
            quint64 const conv = m_backEnd.insertConversation(conversation({ me }, kT));
            m_backEnd.insertMessage(message(conv, me, you, QStringLiteral("lost?"), kT + 1));
            // The error is copied out so that it can be examined after the reader and the guard
            // are gone.
            try {
                batch.commit();
            } catch (sequence::exception const& error) {
                failure = error;
            }
        }
        reader.rollback();
        reader.close();
    }
    // Qt wants every QSqlDatabase and QSqlQuery of a connection destroyed before the connection is
    // removed, hence the nested scopes above.
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));

    auto const* error = dynamic_cast<NHistory::db::writeError const*>(failure.get());
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->param().isEmpty());
    // The batch touched four tables, and one leftover row in any of them would mean a partial
    // rollback.
    for (char const* table : { "Conversations", "Messages", "Talkers", "ConversationMemebers" })
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(), 0) << table;
    logRecords().take();
    m_backEnd.buddyIdInDB(you);
    EXPECT_TRUE(askedTheFile());

    // The statements kept from the failed batch serve the next one.
    Trasaction next(&m_backEnd);
    next.begin();
    quint64 const conv = m_backEnd.insertConversation(conversation({ me }, kT));
    m_backEnd.insertMessage(message(conv, me, you, QStringLiteral("stored"), kT + 1));
    next.commit();
    EXPECT_EQ(
        rows(QStringLiteral("SELECT PlainText FROM Messages")), (QList<QVariantList> { { QStringLiteral("stored") } }));
    // The conversation brought in one talker and the message added the other, which makes two
    // members.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ConversationMemebers")).toInt(), 2);
}

TEST_F(Transactions, GuardUsedOutOfOrderFailsItsAssertion)
{
    m_backEnd.open(m_path);
    Trasaction batch(&m_backEnd);
    EXPECT_EQ(failedAssertion([&] { batch.commit(); }).rfind("assert \"m_inTransaction\"", 0), 0u);
    batch.begin();
    // The refused second begin leaves the open transaction usable, as the commit after it shows.
    EXPECT_EQ(failedAssertion([&] { batch.begin(); }).rfind("assert \"!m_inTransaction\"", 0), 0u);
    batch.commit();
}

} // namespace
