/*
 * Checks the menu's corner roundness for given sizes and, from a grabbed image, the stripe at its
 * left edge.
 */
#include <zyl/controls/zylmenu.h>

#include <gtest/gtest.h>

#include <QImage>

TEST(ZylMenu, cornersRoundInProportionToTheSize)
{
    // 200 times 4 equals 100 times 8: the longer side gets the smaller number.
    EXPECT_EQ(CZylMenu::roundnessFor(QSize(200, 100)), QSize(4, 8));
    EXPECT_EQ(CZylMenu::roundnessFor(QSize(0, 0)), QSize(0, 0));
}

TEST(ZylMenu, paintsItsStripeDownTheLeftEdge)
{
    CZylMenu menu(nullptr, false);
    menu.addAction(QStringLiteral("Вы&ход"));
    menu.setStripeColor(QColor(200, 10, 20));
    menu.resize(120, 60);
    QImage const shown = menu.grab().toImage();
    EXPECT_EQ(shown.pixelColor(3, 30), QColor(200, 10, 20));
    EXPECT_FALSE(menu.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_NEAR(menu.windowOpacity(), 0.9, 0.01);

    // Without a stripe the same pixel must lose the stripe's colour.
    menu.setStripeWidth(0);
    EXPECT_NE(menu.grab().toImage().pixelColor(3, 30), QColor(200, 10, 20));
}
