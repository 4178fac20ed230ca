#include "traytooltip.h"

#include <gtest/gtest.h>

TEST(TrayToolTip, oneLinePerProtocolAccount)
{
    EXPECT_EQ(trayToolTip(QStringLiteral("ZYL"), {}), QStringLiteral("ZYL"));
    EXPECT_EQ(trayToolTip(QStringLiteral("ZYL"), { { QStringLiteral("Work"), QStringLiteral("123456") } }),
        QStringLiteral("ZYL\nWork   (123456)"));
    EXPECT_EQ(trayToolTip(QStringLiteral("ZYL"),
                  { { QStringLiteral("a"), QStringLiteral("1") }, { QStringLiteral("b"), QStringLiteral("2") } }),
        QStringLiteral("ZYL\na   (1)\nb   (2)"));
}
