/*
 * Checks the text made from a title, a status and name and number pairs: an empty status leaves
 * the bare title without a colon, and a pair adds a line.
 */
#include "traytooltip.h"

#include <gtest/gtest.h>

TEST(TrayToolTip, theStatusThenOneLinePerProtocolAccount)
{
    EXPECT_EQ(trayToolTip(QStringLiteral("ZYL"), QString(), {}), QStringLiteral("ZYL"));
    EXPECT_EQ(trayToolTip(QStringLiteral("ZYL"), QStringLiteral("В сети"),
                  { { QStringLiteral("Work"), QStringLiteral("123456") } }),
        QStringLiteral("ZYL: В сети\nWork   (123456)"));
    EXPECT_EQ(trayToolTip(QStringLiteral("ZYL"), QStringLiteral("Невидимый"),
                  { { QStringLiteral("a"), QStringLiteral("1") }, { QStringLiteral("b"), QStringLiteral("2") } }),
        QStringLiteral("ZYL: Невидимый\na   (1)\nb   (2)"));
}
