/*
 * Checks that a failed ZYL_NETWORK_CHECK logs a single debug line and lets execution continue, by
 * swapping in a Qt message handler that records into a global list.
 */
#include <zyl/network/check.h>

#include <QList>

#include <gtest/gtest.h>

namespace {

struct Logged
{
    QtMsgType type;
    QString category;
    QString text;
};

QList<Logged> g_logged;

void keep(QtMsgType a_type, QMessageLogContext const& a_context, QString const& a_text)
{
    g_logged << Logged { a_type, QString::fromLatin1(a_context.category), a_text };
}

TEST(CheckTest, FailedCheckWritesOneDebugLineAndGoesOn)
{
    g_logged.clear();
    QtMessageHandler const previous = qInstallMessageHandler(keep);
    int const one = 1;
    ZYL_NETWORK_CHECK(one == 1);
    ZYL_NETWORK_CHECK(one == 2);
    // Must stay directly below the failing check, because the logged text is expected to hold that
    // check's line number.
    int const line = __LINE__ - 1;
    qInstallMessageHandler(previous);

    ASSERT_EQ(1, g_logged.size());
    EXPECT_EQ(QtDebugMsg, g_logged.first().type);
    EXPECT_EQ(QStringLiteral("zyl.network"), g_logged.first().category);
    EXPECT_EQ(QStringLiteral("DEBUG_BREAK( one == 2 ) in tests/network/check_test.cpp ,  %1").arg(line),
        g_logged.first().text);
}

} // namespace
