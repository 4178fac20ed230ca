/*
 * Sends log statements through the fixture's own module logger and checks what reaches a recording
 * sink: which statements pass, how their text is formed, and what failing sinks, nested statements
 * and threads do to it. Sinks and formats are set before the first record, because an attempt to
 * write from any thread closes the setup. GoogleTest builds a new fixture for each test, so the
 * setup is open again and the count of evaluations is back at zero.
 */
#include "fakes/local_logger.h"

#include <stdexcept>
#include <thread>

namespace {

class LoggerCoreTest : public LocalLoggerTest
{
protected:
    // Returns its argument unchanged, so it can stand inside a log statement and count how often
    // the statement's operands are run.
    int evaluated(int a_value)
    {
        ++m_evaluations;
        return a_value;
    }

    int m_evaluations = 0;
};

TEST_F(LoggerCoreTest, DisabledStatementEvaluatesNothingAndKeepsSetupOpen)
{
    CRecordingSink* sink = addSink();
    module.enable(false);
    LOG_CRITICAL << evaluated(1);
    EXPECT_EQ(0, m_evaluations);
    EXPECT_TRUE(sink->written().empty());
    // A disabled statement does not count as an attempt to write, so the format may still be
    // changed after it.
    EXPECT_NO_THROW(module.set_format(mlog::format<wchar_t>()));
}

TEST_F(LoggerCoreTest, LevelAdmitsStatementsUpToIt)
{
    struct Case
    {
        int loggerLevel;
        int statementLevel;
        bool passes;
    };
    // Higher numbers mean more detail. A logger at 4 takes 4 and refuses 5, at 0 it refuses even
    // 1, and at 9 it takes them all.
    Case const cases[] = { { 0, 1, false }, { 4, 4, true }, { 4, 5, false }, { 9, 6, true }, { 9, 1, true } };
    CRecordingSink* sink = addSink();
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loggerLevel << " / " << c.statementLevel);
        // Unlike sinks, filters and formats, the level may change after records have been written;
        // later rounds of this loop depend on that.
        module.set_level(c.loggerLevel);
        m_evaluations = 0;
        // Drops what earlier rounds left, so the size below counts this statement alone.
        sink->take();
        ZYL_LOG_AT(c.statementLevel) << evaluated(7);
        EXPECT_EQ(c.passes ? 1 : 0, m_evaluations);
        EXPECT_EQ(c.passes ? 1u : 0u, sink->written().size());
    }
}

TEST_F(LoggerCoreTest, RecordIsExactlyTheLastMessageWithTwoDecimals)
{
    CRecordingSink* sink = addSink();
    // The longest message comes first, so text left over from it would show in the shorter ones
    // that follow.
    LOG_INFO << L"a rather long message " << 42;
    LOG_INFO << L"pi " << 3.14159;
    LOG_INFO << L"ok";
    ASSERT_EQ(3u, sink->written().size());
    EXPECT_EQ(L"a rather long message 42", sink->written()[0]);
    EXPECT_EQ(L"pi 3.14", sink->written()[1]);
    EXPECT_EQ(L"ok", sink->written()[2]);
}

TEST_F(LoggerCoreTest, EmptyMessageStillWritesHeadAndTail)
{
    CRecordingSink* sink = addSink();
    mlog::format<wchar_t> format;
    format << "[" << mlog::part_message << "]";
    module.set_format(format);
    // Nothing is streamed here, yet the statement must produce the record "[]".
    LOG_WARN;
    LOG_WARN << L"x";
    EXPECT_EQ((std::vector<std::wstring> { L"[]", L"[x]" }), sink->written());
}

TEST_F(LoggerCoreTest, SetupIsRefusedOnceAnyThreadHasLogged)
{
    addSink();
    // The record comes from another thread and is finished before the checks. This thread has not
    // logged itself, so the refusal must hold for the logger as a whole.
    std::thread([this] { LOG_INFO << L"first"; }).join();

    auto expectRefused = [](auto a_setup) {
        try {
            a_setup();
            ADD_FAILURE() << "setup accepted";
        } catch (std::logic_error const& error) {
            EXPECT_STREQ("setup functions must be called before a thread has made an attempt to write a log message",
                error.what());
        }
    };
    expectRefused([this] { module.add_sink(new CRecordingSink); });
    expectRefused([this] { module.add_filter(mlog::message_contains(L"x")); });
    expectRefused([this] { module.set_format(mlog::format<wchar_t>()); });
}

TEST_F(LoggerCoreTest, FailingSinkDoesNotDisturbTheCaller)
{
    CRecordingSink* broken = addSink();
    broken->failing = true;
    EXPECT_NO_THROW(LOG_ERROR << L"lost");
    broken->failing = false;
    LOG_ERROR << L"next";
    // The record that failed is lost, not kept for a later try, so "next" stands alone.
    ASSERT_EQ(1u, broken->written().size());
    EXPECT_EQ(L"next", broken->written().back());
}

TEST_F(LoggerCoreTest, MessageThatLogsDoesNotSpoilTheOuterRecord)
{
    CRecordingSink* sink = addSink();
    // Logs while the outer statement is still collecting its text. The inner record is written
    // first, and the outer one must still come out complete.
    auto inner = [this] {
        LOG_INFO << L"inner";
        return 5;
    };
    LOG_INFO << L"outer " << inner() << L" end";
    EXPECT_EQ((std::vector<std::wstring> { L"inner", L"outer 5 end" }), sink->written());
}

TEST_F(LoggerCoreTest, ConcurrentRecordsAreWholeAndInTheSameOrderEverywhere)
{
    CRecordingSink* first = addSink();
    CRecordingSink* second = addSink();
    constexpr int kPerThread = 300;
    auto writer = [this](wchar_t const* a_name) {
        for (int i = 0; i < kPerThread; ++i)
            LOG_INFO << a_name << L" record " << i << L" done";
    };
    std::thread a(writer, L"alpha");
    std::thread b(writer, L"beta");
    a.join();
    b.join();

    ASSERT_EQ(2u * kPerThread, first->written().size());
    // The threads may interleave in any way, so no fixed order is expected, but both sinks must
    // have received the records in the same one.
    EXPECT_EQ(first->written(), second->written());
    for (std::wstring const& record : first->written()) {
        // rfind at position 0 tests for a prefix. The size check comes before compare because
        // size() - 5 would wrap around on a shorter record.
        bool const whole = (record.rfind(L"alpha record ", 0) == 0 || record.rfind(L"beta record ", 0) == 0)
            && record.size() > 5 && record.compare(record.size() - 5, 5, L" done") == 0;
        EXPECT_TRUE(whole) << std::string(record.begin(), record.end());
    }
}

} // namespace
