/*
 * Checks a limit of events per sender within a sliding window, moving the monotonic clock forward
 * by hand instead of sleeping.
 */
#include <weftline/application/monotonic_clock.h>
#include <weftline/application/rate_limit.h>

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;

TEST(RateLimit, EachSenderGetsItsCountPerWindowAndTheWindowSlides)
{
    CRateLimit limit(3, milliseconds(1000));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(limit.admit(QStringLiteral("a"))) << i;
    EXPECT_FALSE(limit.admit(QStringLiteral("a")));
    EXPECT_TRUE(limit.admit(QStringLiteral("b"))) << "another sender has its own count";

    timeSeam::advanceMonotonic(milliseconds(600));
    EXPECT_FALSE(limit.admit(QStringLiteral("a"))) << "refused events are not counted, passed ones still are";
    // The three passes are now 1000 ms old and leave the window together. Had the refusal at 600
    // ms been counted, only two of the next three would pass.
    timeSeam::advanceMonotonic(milliseconds(400));
    EXPECT_TRUE(limit.admit(QStringLiteral("a")));
    EXPECT_TRUE(limit.admit(QStringLiteral("a")));
    EXPECT_TRUE(limit.admit(QStringLiteral("a")));
    EXPECT_FALSE(limit.admit(QStringLiteral("a")));
}

TEST(RateLimit, ManyQuietSendersAreForgottenWithoutLosingABusyOnesCount)
{
    CRateLimit limit(1, milliseconds(1000));
    EXPECT_TRUE(limit.admit(QStringLiteral("busy")));
    timeSeam::advanceMonotonic(milliseconds(500));
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(limit.admit(QString::number(i)));
    // The pass of "busy" is 500 ms old, so dropping quiet senders must not have dropped it. At
    // 1500 ms it has expired, while "1999" has only just passed.
    EXPECT_FALSE(limit.admit(QStringLiteral("busy")));
    timeSeam::advanceMonotonic(milliseconds(1000));
    for (int i = 1000; i < 2000; ++i)
        limit.admit(QString::number(i));
    EXPECT_TRUE(limit.admit(QStringLiteral("busy")));
    EXPECT_FALSE(limit.admit(QStringLiteral("1999")));
}

} // namespace
