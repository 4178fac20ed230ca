/*
 * Draws the viewer with a short exchange, saves the picture and searches it for the colours of the
 * two kinds of header. The layout of its widgets is checked on the same window.
 */
#include "support/layout_checks.h"
#include "ui/history/fakes/history_viewer_world.h"
#include <zyl/kernel/iaccount.h>

#include <QDir>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Whether some pixel of the picture has about that colour.
bool shows(QImage const& a_shot, QColor const& a_colour)
{
    // Each channel may be off by up to 23, so a red of 0x41, which is 65, matches 42 to 88. One
    // such pixel is enough, and the scan stops there.
    for (int y = 0; y < a_shot.height(); ++y)
        for (int x = 0; x < a_shot.width(); ++x) {
            QColor const pixel(a_shot.pixel(x, y));
            if (qAbs(pixel.red() - a_colour.red()) < 24 && qAbs(pixel.green() - a_colour.green()) < 24
                && qAbs(pixel.blue() - a_colour.blue()) < 24)
                return true;
        }
    return false;
}

// The viewer with three found messages of a conversation on a real X
// server: the search row, the progress line and the coloured headers.
TEST(HistoryViewerScreenshotTest, TheViewerWithFoundMessagesIsDrawnOnARealScreen)
{
    HistoryViewerWorld history(QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    Ptr<IContact> const ivan = history.world.contact(QStringLiteral("300"));
    // The writer of the outgoing message is the contact's own account; this gives the picture both
    // kinds of header.
    Ptr<ITalker> const own(ivan->account());
    history.world.history->nextMessages = {
        fakeIncoming(ivan, QStringLiteral("Привет! Как дела?"), QDateTime(QDate(2024, 3, 20), QTime(10, 0))),
        fakeOutgoing(ivan, own, QStringLiteral("Отлично, спасибо."), QDateTime(QDate(2024, 3, 20), QTime(10, 1))),
        fakeIncoming(ivan, QStringLiteral("До встречи в пятницу"), QDateTime(QDate(2024, 3, 20), QTime(10, 2))),
    };
    HistoryWidget* const viewer = history.open();
    ASSERT_TRUE(viewer);
    // The picture is taken only after the window has appeared and its pending events have run.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer));
    deliverEvents();

    QImage const shot = viewer->grab().toImage();
    // Written to the current directory under a fixed name, so each run replaces the picture of the
    // last.
    EXPECT_TRUE(shot.save(QDir::current().filePath(QStringLiteral("history-viewer.png"))));
    EXPECT_TRUE(shows(shot, QColor(0x41, 0x79, 0xBE))) << "an incoming header";
    EXPECT_TRUE(shows(shot, QColor(0xF0, 0x60, 0x00))) << "an outgoing header";
    EXPECT_TRUE(HistoryViewerWorld::shownText(viewer).contains(QStringLiteral("До встречи в пятницу")));
    QStringList const faults = layoutFaults(viewer);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

} // namespace
