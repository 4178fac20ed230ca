/*
 * Checks the counts of live objects that utils::Counter keeps for each type and obj_counter puts
 * into text. A type passes itself as the template argument and so gets a count and a line of its
 * own.
 */
#include <zyl/zylutils/counter.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <thread>
#include <typeinfo>
#include <vector>

namespace {

class CCountedAccount : public utils::Counter<CCountedAccount>
{
};
class CCountedMessage : public utils::Counter<CCountedMessage>
{
};

// Builds a line as the tests' pattern gives it, with the raw name from type_info, which depends on
// the compiler.
QString lineOf(std::type_info const& a_type, int a_count)
{
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(a_type.name())).arg(a_count);
}

} // namespace

TEST(LiveObjectCounters, oneLinePerTypeJoinedByLineBreaksAndKeptAtZero)
{
    {
        CCountedAccount account;
        CCountedMessage message;
        // Looks for single lines, as other counted types in the program may add theirs.
        QStringList const lines = utils::obj_counter(QStringLiteral("%1: %2")).split(QLatin1Char('\n'));
        EXPECT_TRUE(lines.contains(lineOf(typeid(CCountedAccount), 1)));
        EXPECT_TRUE(lines.contains(lineOf(typeid(CCountedMessage), 1)));
        EXPECT_FALSE(utils::obj_counter(QStringLiteral("%1: %2")).endsWith(QLatin1Char('\n')));
    }
    QStringList const after = utils::obj_counter(QStringLiteral("%1: %2")).split(QLatin1Char('\n'));
    EXPECT_TRUE(after.contains(lineOf(typeid(CCountedAccount), 0)));
}

TEST(LiveObjectCounters, countingFromSeveralThreadsLosesNothing)
{
    struct CThreadCounted : utils::Counter<CThreadCounted>
    {
    };
    std::vector<std::thread> threads;
    // The 4 * 5000 = 20,000 objects come and go, so a count without lost updates ends at 1, the
    // survivor.
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([] {
            for (int i = 0; i < 5000; ++i)
                CThreadCounted counted;
        });
    // Made while the threads may still be running, so its own increment competes with theirs.
    CThreadCounted survivor;
    for (auto& thread : threads)
        thread.join();
    EXPECT_TRUE(utils::obj_counter(QStringLiteral("%1: %2"))
                    .split(QLatin1Char('\n'))
                    .contains(lineOf(typeid(CThreadCounted), 1)));
}
