#include "fakes/history_world.h"
#include "support/recording_sink.h"
#include "support/test_application.h"

#include <stdexcept>

namespace {

using Failures = HistoryWorld;

bool contains(std::vector<std::wstring> const& a_lines, std::wstring const& a_part)
{
    for (std::wstring const& line : a_lines) {
        if (line.find(a_part) != std::wstring::npos)
            return true;
    }
    return false;
}

// What the call throws by pointer, as the entry points refuse a record.
template <class Call> std::string thrownText(Call a_call)
{
    try {
        a_call();
    } catch (std::logic_error* error) {
        std::string const text = error->what();
        delete error;
        return text;
    }
    return std::string();
}

// The table goes while a batch waits for the other connection's lock, so
// that the two inserts queued meanwhile meet in the next batch.
TEST_F(Failures, AFailedBatchStillStoresTheInsertsThatCanBeStored)
{
    start();
    quint64 const conversationId = storeConversation(conversation(1300000000));
    CBlockingConnection other(databasePath());
    other.begin();
    logged(mlog::LL_DEBUG);
    auto const holder = watch(m_worker->insertConversation(conversation(1300000001)));
    ASSERT_TRUE(
        waitFor([] { return count(logRecords().take(mlog::LL_DEBUG), L"[db] [begin] do insert conversations") > 0; }));
    auto const stored = watch(m_worker->insertConversation(conversation(1300000002)));
    auto const lost = watch(m_worker->insertMessage(message(conversationId, QStringLiteral("secret words")), 0));
    auto const read = watch(m_worker->fetchConvertsation(conversationId));
    other.exec(QStringLiteral("DROP TABLE Messages"));
    other.commit();
    ASSERT_TRUE(wait(stored) && wait(lost) && wait(read));
    EXPECT_TRUE(holder->succeeded);
    ASSERT_TRUE(stored->succeeded);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Conversations WHERE id=%1").arg(stored->value)).toInt(), 1);
    EXPECT_FALSE(lost->succeeded);
    EXPECT_EQ(lost->errorText(), QStringLiteral("error in back end"));
    EXPECT_EQ(read->errorText(), QStringLiteral("error in back end"));

    std::vector<std::wstring> const errors = logged(mlog::LL_ERROR);
    EXPECT_EQ(count(errors, L"message not stored: msg{sid: 0, lid: 0, cid: " + std::to_wstring(conversationId)), 1);
    EXPECT_FALSE(contains(errors, L"secret words"));

    // The next tick is an ordinary one.
    EXPECT_NE(storeConversation(conversation(1300000003)), 0u);
}

// Row ids past 32 bits reach the worker's answers and the rows whole: a
// message is stored under the conversation just made, not under the one
// that the id's low bits name.
TEST_F(Failures, ConversationIdsPast32BitsAreKeptWhole)
{
    start();
    quint64 const first = storeConversation(conversation());
    ASSERT_EQ(first, 1u);
    {
        CBlockingConnection other(databasePath());
        other.exec(QStringLiteral("INSERT INTO Conversations(id, start, finish) VALUES (%1, 1300000000, 0)")
                       .arg(quint64(1) << 32));
    }
    quint64 const wide = storeConversation(conversation());
    EXPECT_EQ(wide, (quint64(1) << 32) + 1);
    auto const stored = watch(m_worker->insertMessage(message(wide, QStringLiteral("x")), 0));
    ASSERT_TRUE(wait(stored));
    ASSERT_TRUE(stored->succeeded);
    EXPECT_EQ(value(QStringLiteral("SELECT ConversationId FROM Messages WHERE Id=%1").arg(stored->value)).toULongLong(),
        wide);
    EXPECT_TRUE(logged(mlog::LL_CRITICAL).empty());
}

TEST_F(Failures, RefusedRecordsQueueNothing)
{
    zyl::Conversation empty = conversation(1300000000, _new_ptr<IConversation>(new CTestConversation));
    empty.fill = false;
    EXPECT_EQ(thrownText([&] { m_worker->insertConversation(empty); }), "append empty conversation");
    zyl::Message const unplaced = message(0, QStringLiteral("x"));
    EXPECT_EQ(
        thrownText([&] { m_worker->insertMessage(unplaced, 0); }), "conversation of message not in local history");
    zyl::Message blank = message(1, QStringLiteral("x"));
    blank.fill = false;
    EXPECT_EQ(thrownText([&] { m_worker->insertMessage(blank, 0); }), "append empty msg");

    // A service record may end this early; the store could not keep it.
    zyl::Conversation early = conversation(1000);
    early.dateFinish = QDateTime::fromSecsSinceEpoch(223456789);
    auto const refused = watch(m_worker->insertConversation(early));
    early.dateFinish = QDateTime::fromSecsSinceEpoch(223456790);
    auto const kept = watch(m_worker->insertConversation(early));
    start();
    ASSERT_TRUE(wait(refused) && wait(kept));
    EXPECT_EQ(refused->errorText(), QStringLiteral("history: conversation end out of range"));
    EXPECT_TRUE(kept->succeeded);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM Conversations")).toInt(), 1);
}

} // namespace
