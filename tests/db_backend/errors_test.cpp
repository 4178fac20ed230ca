/*
 * Checks how database failures become exceptions, how time columns are read and written, and which
 * message texts are accepted. The FailedQuery fixture holds a statement that has already failed,
 * and its tests pass that failure to check_error, which throws a sequence::exception, or to
 * checkError, which throws a pointer to a user notification. The remaining tests need no failure
 * and work on plain values or a query of their own.
 */
#include "checkerror.h"
#include "columns.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>
#include <weftline/logger/log.h>
#include <weftline/logger/module_logger.h>
#include <weftline/sequence/exception.h>
#include <weftline/sequence/notify.h>
#include <zyl/db_backend/backend.h>
#include <zyl/db_backend/dberrors.h>

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include <memory>

namespace {

using namespace NHistory::db;

// A failed statement on an in-memory database.
class FailedQuery : public testing::Test
{
protected:
    void SetUp() override
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("errors"));
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(m_db.open());
        m_query = std::make_unique<QSqlQuery>(m_db);
        // The table does not exist, so the call fails; its result is ignored because the stored
        // error is what the tests use.
        m_query->exec(QStringLiteral("SELECT nothing FROM nowhere"));
    }

    void TearDown() override
    {
        // The order matters: the query goes first, then the connection is closed, and the
        // assignment drops the last handle. Qt warns that a connection is still in use if
        // removeDatabase finds a query or a handle alive.
        m_query.reset();
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("errors"));
    }

    // Returns an empty exception when nothing is thrown, so a missing error shows up as a null
    // pointer or as empty() in the tests.
    template <class E> sequence::exception raised()
    {
        try {
            check_error<E>(*m_query);
        } catch (sequence::exception const& error) {
            return error;
        }
        return sequence::exception();
    }

    QSqlDatabase m_db;
    std::unique_ptr<QSqlQuery> m_query;
};

TEST_F(FailedQuery, EachLevelKeepsTheTextInItsOwnField)
{
    QString const text = m_query->lastError().text();
    sequence::exception const leaf = raised<getConversationError>();
    auto const* conversation = dynamic_cast<getConversationError const*>(leaf.get());
    ASSERT_NE(conversation, nullptr);
    EXPECT_STREQ(conversation->what(), "readError: getConversationError");
    EXPECT_EQ(conversation->param(), text);
    // The base class has a param of its own, reached by the qualified call. It stays empty, since
    // the text goes only to the class that was raised.
    EXPECT_TRUE(conversation->readError::param().isEmpty());
    EXPECT_TRUE(conversation->info().startsWith(QStringLiteral("history db error")));

    // Here the middle class is raised itself, so its own param holds the text.
    sequence::exception const kind = raised<writeError>();
    auto const* write = dynamic_cast<writeError const*>(kind.get());
    ASSERT_NE(write, nullptr);
    EXPECT_STREQ(write->what(), "dbError: writeError");
    EXPECT_EQ(write->param(), text);
    EXPECT_NE(dynamic_cast<NHistory::dbError const*>(write), nullptr);
}

TEST_F(FailedQuery, ErrorLineFollowsTheModuleLevel)
{
    auto* log = dynamic_cast<mlog::module_logger<wchar_t>*>(logger());
    for (int level : { int(mlog::LL_ERROR), int(mlog::LL_CRITICAL) }) {
        SCOPED_TRACE(level);
        log->set_level(level);
        // Throws away what was logged before, so that only the line of this raise is counted.
        logRecords().take();
        EXPECT_FALSE(raised<readError>().empty());
        // Sets the level back before the check, so the raised threshold does not stay on the
        // shared logger.
        log->set_level(mlog::LL_TRACE);
        std::vector<std::wstring> const errors = logRecords().take(mlog::LL_ERROR);
        // At the critical level the error line is filtered out, yet the exception is still raised,
        // as checked above.
        EXPECT_EQ(errors.size(), level == mlog::LL_ERROR ? 1u : 0u);
    }
}

TEST_F(FailedQuery, ConversionCheckNamesTheErrorInItsMessage)
{
    QSqlQuery fine(m_db);
    // A query without rows is a success, so neither check may throw for it.
    ASSERT_TRUE(fine.exec(QStringLiteral("SELECT 1 WHERE 0")));
    EXPECT_NO_THROW(check_error<readError>(fine));
    EXPECT_NO_THROW(checkError(fine.lastError()));
    try {
        checkError(m_query->lastError());
        FAIL() << "nothing raised";
    } catch (notify<dbUpdateError>* error) {
        // The error is thrown as a pointer, so the handler has to take ownership or it would leak.
        std::unique_ptr<notify<dbUpdateError>> const owned(error);
        EXPECT_EQ(
            error->message(), QStringLiteral("Ошибка обновления базы истории (%1).").arg(m_query->lastError().text()));
        EXPECT_EQ(error->caption(), QStringLiteral("@error@"));
        EXPECT_TRUE(error->icon().isEmpty());
    }
}

TEST(TimeColumns, OnlyTheLowThirtyTwoBitsCount)
{
    // The first value is 2^32 - 1 and is kept. The second is 2^32, whose low 32 bits are zero, so
    // it reads as the epoch.
    EXPECT_EQ(fromTime_t(4294967295LL).toSecsSinceEpoch(), 4294967295LL);
    EXPECT_EQ(fromTime_t(4294967296LL).toSecsSinceEpoch(), 0);
    EXPECT_EQ(fromTime_t(0).timeSpec(), Qt::LocalTime);
    EXPECT_EQ(toTime_t(QDateTime()), 4294967295u);
    // A time before the epoch gives the same value as an invalid one. It is not cut to its low
    // bits, which would give 4294967291 for -5.
    EXPECT_EQ(toTime_t(QDateTime::fromSecsSinceEpoch(-5)), 4294967295u);
    EXPECT_EQ(toTime_t(QDateTime::fromSecsSinceEpoch(223456790)), 223456790u);
}

TEST(TimeColumns, NullColumnsReadAsZeroNullTextAndTheEpoch)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("columns"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT NULL, NULL, NULL")));
        ASSERT_TRUE(query.next());
        Result const row { query };
        // The number and the text start with values other than the expected ones, so a call that
        // left them untouched would be noticed.
        long long number = 7;
        QString text = QStringLiteral("x");
        QDateTime time;
        saveTo(number, row, 0);
        saveTo(text, row, 1);
        saveTo(time, row, 2);
        EXPECT_EQ(number, 0);
        EXPECT_TRUE(text.isNull());
        EXPECT_EQ(time.toSecsSinceEpoch(), 0);
        db.close();
    }
    // Called after the block, when the query, the row and the handle that use the connection are
    // gone.
    QSqlDatabase::removeDatabase(QStringLiteral("columns"));
}

TEST(MessageCheck, BothTextsMustBePresentAndUtf8)
{
    struct Case
    {
        char const* name;
        QString text;
        QString formatted;
        bool correct;
    };
    // An empty text is accepted but a null one is not, so the first case needs QStringLiteral(""),
    // as QString() would be null. The control character is U+0001, which is refused although it is
    // valid UTF-8.
    Case const cases[] = {
        { "both empty", QStringLiteral(""), QStringLiteral(""), true },
        { "null plain text", QString(), QStringLiteral("a"), false },
        { "null formatted text", QStringLiteral("a"), QString(), false },
        { "control character", QStringLiteral("a"), QStringLiteral("a\u0001b"), false },
        { "Cyrillic", QStringLiteral("привет"), QStringLiteral("привет"), true },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        zyl::Message msg;
        msg.text = item.text;
        msg.formattedText = item.formatted;
        EXPECT_EQ(isMessageCorrect(msg), item.correct);
    }
}

} // namespace
