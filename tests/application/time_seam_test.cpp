/*
 * Checks how time intervals are scaled for tests, and that a scale set for a scope ends with it.
 * The scale is state shared by the whole process, so each change is undone before the next check.
 */
#include "support/assertion.h"
#include <weftline/application/time_seam.h>

#include <gtest/gtest.h>

namespace {

using std::chrono::milliseconds;

TEST(TimeSeam, ScalesIntervalsWithoutLettingATimerBecomeImmediate)
{
    EXPECT_EQ(milliseconds(7000), timeSeam::scaled(milliseconds(7000))) << "the program runs unscaled";
    struct Case
    {
        double scale;
        milliseconds interval;
        milliseconds expected;
    };
    // A non-zero interval never drops below 1 ms: 300 ms at 1/1000 is 0.3 and becomes 1, while 0
    // stays 0. Halves round up, so 5 ms at 0.5 gives 3.
    for (Case const& c : { Case { 1.0 / 1000, milliseconds(7000), milliseconds(7) },
             Case { 1.0 / 1000, milliseconds(300), milliseconds(1) },
             Case { 1.0 / 1000, milliseconds(0), milliseconds(0) }, Case { 0.5, milliseconds(5), milliseconds(3) },
             Case { 2.0, milliseconds(500), milliseconds(1000) } }) {
        timeSeam::CScopedScale const scale(c.scale);
        EXPECT_EQ(c.expected, timeSeam::scaled(c.interval)) << c.scale << " of " << c.interval.count();
    }
}

TEST(TimeSeam, ScopedScaleRestoresAndNonPositiveScalesAreRefused)
{
    {
        timeSeam::CScopedScale const outer(0.1);
        {
            timeSeam::CScopedScale const inner(0.01);
            EXPECT_EQ(0.01, timeSeam::scale());
        }
        EXPECT_EQ(0.1, timeSeam::scale());
        // A position of 0 from rfind means the assertion text starts with this condition.
        for (double const refused : { 0.0, -1.0 })
            EXPECT_EQ(0u, failedAssertion([&] { timeSeam::setScale(refused); }).rfind("assert \"a_scale > 0\"", 0));
        EXPECT_EQ(0.1, timeSeam::scale());
    }
    EXPECT_EQ(1.0, timeSeam::scale());
}

} // namespace
