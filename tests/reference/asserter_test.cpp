/*
 * Checks the text of a failed assertion, the kind of error it throws, and how often the macro
 * evaluates its condition.
 */
#include "support/assertion.h"
#include <weftline/reference/asserter.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

TEST(Asserter, failureThrowsHeapRuntimeErrorWithExactText)
{
    EXPECT_EQ(failedAssertion([] { _asserter_release("ref_count == 1", "reference/ref_counter", 42); }),
        "assert \"ref_count == 1\" at reference/ref_counter@42");
    EXPECT_EQ(failedAssertion([] { _asserter_debug("x", "f", -3); }), "assert \"x\" at f@-3");
    EXPECT_EQ(failedAssertion([] { _asserter_release("x", "f", 0); }), "assert \"x\" at f@0");
}

TEST(Asserter, macroNamesConditionFileAndLine)
{
    // Holds the line of the macro below, so the two statements must stay next to each other.
    int const line = __LINE__ + 1;
    std::string const text = failedAssertion([] { ZYL_ASSERT(1 + 1 == 3); });
    EXPECT_EQ(text, "assert \"1 + 1 == 3\" at tests/reference/asserter_test.cpp@" + std::to_string(line));
    EXPECT_EQ(failedAssertion([] { ZYL_ASSERT_FAIL("no case assert"); }).rfind("assert \"no case assert\" at ", 0), 0u);
}

TEST(Asserter, conditionRunsExactlyOnceWhetherItHoldsOrNot)
{
    int calls = 0;
    auto holds = [&calls] { return ++calls > 0; };
    ZYL_ASSERT(holds());
    EXPECT_EQ(calls, 1);

    auto fails = [&calls] {
        ++calls;
        return false;
    };
    try {
        ZYL_ASSERT(fails());
        FAIL() << "assertion did not fire";
    } catch (std::runtime_error* error) {
        delete error;
    }
    // One call from each condition makes 2. A macro that evaluated a failing condition again for
    // its message would give 3.
    EXPECT_EQ(calls, 2);
}
