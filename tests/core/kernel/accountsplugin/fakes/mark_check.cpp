#include "zylaccountserailizator.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using NAccountsPlugins::CZylAccountSerailizator;

// Every save of the changed objects alone is checked by the whole walk in
// every test of the accounts plug-in: a change its mark missed would be lost
// by the product's save, and fails the test that made it.
class CMarkCheck : public testing::EmptyTestEventListener
{
    void OnTestStart(testing::TestInfo const&) override { m_missedBefore = CZylAccountSerailizator::missedMarks(); }

    void OnTestEnd(testing::TestInfo const& a_test) override
    {
        int const missed = CZylAccountSerailizator::missedMarks() - m_missedBefore;
        if (missed > 0)
            std::fprintf(
                stderr, "%s.%s: %d change(s) missed by the marks\n", a_test.test_suite_name(), a_test.name(), missed);
    }

    int m_missedBefore = 0;
};

class CMarkCheckEnvironment : public testing::Environment
{
    void SetUp() override
    {
        CZylAccountSerailizator::setCheckingMarks(true);
        testing::UnitTest::GetInstance()->listeners().Append(new CMarkCheck);
    }

    void TearDown() override { EXPECT_EQ(CZylAccountSerailizator::missedMarks(), 0) << "changes missed by the marks"; }
};

testing::Environment* const kMarkCheck = testing::AddGlobalTestEnvironment(new CMarkCheckEnvironment);

} // namespace
