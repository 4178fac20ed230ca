/*
 * Checks how CWarningPopup instances are identified, sized, stacked, painted and closed once a
 * host has shown them. Each test creates its popups through warn() and keeps only a QPointer,
 * because a popup can delete itself as a duplicate, on a click or when its time runs out. Deletion
 * is observed by delivering deferred deletes or by waiting until the pointer turns null.
 */
#include "fakes/popup_fakes.h"
#include "fakes/popup_host.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"
#include <weftline/application/time_seam.h>
#include <zyl/popup/warningpopup.h>

#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QTimeLine>

#include <cmath>

namespace {

class WarningPopupTest : public testing::Test
{
protected:
    QPointer<CWarningPopup> warn(QString const& a_caption, QString const& a_text)
    {
        auto* popup = new CWarningPopup(world.gui);
        // Caption and text are set before showing because the id is built from both, and the text
        // also affects the height.
        popup->setWarning(a_caption, a_text);
        host.showPopup(popup);
        return popup;
    }

    CGuiWorld world;
    CPopupHost host;
};

} // namespace

TEST_F(WarningPopupTest, anIdenticalWarningIsNeverShownAndADifferentOneIsStacked)
{
    QPointer<CWarningPopup> const first = warn(QStringLiteral("Ошибка"), QStringLiteral("Нет связи"));
    QPointer<CWarningPopup> const same = warn(QStringLiteral("Ошибка"), QStringLiteral("Нет связи"));
    QPointer<CWarningPopup> const other = warn(QStringLiteral("Ошибка"), QStringLiteral("Нет связи!"));
    EXPECT_EQ(first->id(), QStringLiteral("msgWarningОшибка: Нет связи"));
    // The duplicate stays hidden at first and is destroyed only when its deferred delete is
    // delivered, so visibility has to be checked before that.
    EXPECT_FALSE(same->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(same.isNull());
    EXPECT_TRUE(other->isVisible());
    EXPECT_EQ(first->frameGeometry().topLeft(), QPoint(980, 650));
    // Stacking goes upwards: with a height of 150, the second popup's top is 650 - 150 = 500, in
    // the same column.
    EXPECT_EQ(other->frameGeometry().topLeft(), QPoint(980, 500));
}

TEST_F(WarningPopupTest, aLongWarningGrowsTallerAndAShortOneKeepsTheSetting)
{
    QPointer<CWarningPopup> const shortOne = warn(QStringLiteral("Ошибка"), QStringLiteral("коротко"));
    EXPECT_EQ(shortOne->size(), QSize(300, 150));
    // The 20-character phrase repeated 40 times gives 800 characters, enough to need extra height
    // while the width stays at 300.
    QPointer<CWarningPopup> const longOne
        = warn(QStringLiteral("Ошибка"), QStringLiteral("очень длинный текст ").repeated(40));
    EXPECT_EQ(longOne->width(), 300);
    EXPECT_GT(longOne->height(), 150);
}

TEST_F(WarningPopupTest, itsBackgroundEndsInPaleRed)
{
    QPointer<CWarningPopup> const popup = warn(QStringLiteral("Ошибка"), QStringLiteral("x"));
    // Jumps the animation to its last frame, so the grab does not depend on elapsed time.
    popup->timeLine()->setCurrentTime(popup->timeLine()->duration());
    QPoint const origin = popup->view()->mapFromScene(QPointF(0, 0));
    QImage const shown = popup->view()->viewport()->grab().toImage();
    QPoint const far(shown.width() - 3, shown.height() - 3);
    // Guards the colour check: the sampled pixel must lie over 200 from the scene origin, where
    // the end colour is expected. With the origin at (0, 0) and a 300 by 150 grab, (297, 147) is
    // about 331 away.
    ASSERT_GT(std::hypot(far.x() - origin.x(), far.y() - origin.y()), 200);
    EXPECT_EQ(shown.pixelColor(far), QColor(254, 219, 219));
}

TEST_F(WarningPopupTest, aClickOrTheEndOfItsLifeClosesIt)
{
    QPointer<CWarningPopup> const clicked = warn(QStringLiteral("a"), QStringLiteral("b"));
    // The click goes to the viewport, the widget that receives mouse events in a scroll-area view.
    QTest::mouseClick(clicked->view()->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(clicked.isNull());

    // Must precede warn(), so the shortened time scale is already in force when the popup starts
    // its life.
    timeSeam::CScopedScale const fast(0.001);
    QPointer<CWarningPopup> const timed = warn(QStringLiteral("c"), QStringLiteral("d"));
    EXPECT_TRUE(eventWait::until([&timed] { return timed.isNull(); }));
    EXPECT_TRUE(host.pool.popups().isEmpty());
}
