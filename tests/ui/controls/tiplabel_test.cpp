/*
 * Checks where a tip label opens, what hides it and that it deletes itself afterwards. The fixture
 * sets a work area of 1280 by 800, so the expected positions do not depend on the real screen, and
 * takes it back at the end.
 */
#include "support/event_wait.h"
#include "support/qt_printers.h"
#include <weftline/application/time_seam.h>
#include <zyl/controls/tiplabel.h>
#include <zyl/controls/workarea.h>

#include <gtest/gtest.h>

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

class TipLabelTest : public testing::Test
{
protected:
    TipLabelTest() { NControls::setWorkArea(QRect(0, 0, 1280, 800)); }
    ~TipLabelTest() override
    {
        // The guarded pointer is null once the label has deleted itself, and deleting null does
        // nothing.
        delete tip;
        NControls::setWorkArea(std::nullopt);
    }

    QPointer<CTipLabel> tip;
};

} // namespace

TEST_F(TipLabelTest, opensBelowRightOfThePositionWhereThereIsRoom)
{
    tip = new CTipLabel(QStringLiteral("Подсказка"), nullptr, QPoint(100, 100));
    EXPECT_TRUE(tip->isVisible());
    EXPECT_EQ(tip->pos(), QPoint(102, 116));
}

TEST_F(TipLabelTest, opensLeftAtTheRightEdgeAndAboveAtTheBottomEdge)
{
    tip = new CTipLabel(QStringLiteral("Подсказка"), nullptr, QPoint(1275, 795));
    // There is no room on either side, so the tip flips: its right edge lies 2 left of 1275, and
    // its bottom edge at 787, 8 above 795.
    EXPECT_EQ(tip->pos(), QPoint(1275 - 2 - tip->width(), 795 + 16 - 24 - tip->height()));
}

TEST_F(TipLabelTest, aClickAnywhereHidesItAndItGoesAfterTheDelay)
{
    timeSeam::CScopedScale const fast(0.01);
    tip = new CTipLabel(QStringLiteral("Подсказка"), nullptr, QPoint(100, 100));
    QSignalSpy going(tip.data(), &CTipLabel::beforeDeleteSignal);
    QWidget elsewhere;
    elsewhere.show();
    QTest::mouseClick(&elsewhere, Qt::LeftButton);
    // Hiding and deletion are separate steps: after the click the label is hidden but still alive
    // until its delay has run.
    EXPECT_FALSE(tip->isVisible());
    EXPECT_FALSE(tip.isNull());
    EXPECT_TRUE(eventWait::until([this] { return tip.isNull(); }));
    EXPECT_EQ(going.size(), 1);
}

TEST_F(TipLabelTest, mouseMovesHideItOnlyOutsideItsArea)
{
    QWidget area;
    area.resize(200, 200);
    area.show();
    tip = new CTipLabel(QStringLiteral("Подсказка"), nullptr, QPoint(100, 100));
    QTest::mouseMove(&area, QPoint(50, 50));
    EXPECT_TRUE(tip->isVisible());
    // Until an area is set, moves leave the tip alone. From here on (60, 60) lies inside it and
    // (150, 150) outside.
    tip->setTipRect(&area, QRect(0, 0, 100, 100));
    QTest::mouseMove(&area, QPoint(60, 60));
    EXPECT_TRUE(tip->isVisible());
    QTest::mouseMove(&area, QPoint(150, 150));
    EXPECT_FALSE(tip->isVisible());
}
