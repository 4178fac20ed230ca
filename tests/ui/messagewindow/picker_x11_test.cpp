/*
 * Opens the smile picker over a real chat page and judges it by a grab of the whole screen, so it
 * needs a display where windows are truly exposed. The window must be up before the picker is
 * placed, since the place comes from the button's position on the screen.
 */
#include "fakes/messagewindow_world.h"
#include "fakes/smile_sets.h"
#include "messagewidget.h"
#include "smilebutton.h"
#include "smilepicker.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(SmilePickerX11Test, ThePickerOpensOverAPage)
{
    MessageWindowWorld world;
    useSmileSetOf(world, 17);
    world.signOn({ QStringLiteral("300") });
    world.window().openMessageWindow(world.zylContact("300"));
    QWidget* const window = world.window().window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    CSmileButton* const button = world.page("300")->findChild<CSmileButton*>();
    ASSERT_TRUE(button);

    CSmileSelectWidget* const picker = button->picker();
    // The picker's lower edge ends 4 pixels above the button.
    QPoint const place = button->mapToGlobal(QPoint(0, 0)) - QPoint(0, picker->height() + 4);
    picker->popup(place);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(picker));
    QTest::mouseMove(picker, picker->idRect(3).center());

    // The last cell holds the seventeenth smile, the one beside it is empty.
    QRect const last = picker->idRect(16).translated(picker->pos());
    QImage screen;
    auto const lastDrawn = [&]() {
        screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        for (int x = last.left(); x <= last.right(); ++x)
            for (int y = last.top(); y <= last.bottom(); ++y)
                if (screen.pixelColor(x, y) != QColor(Qt::white))
                    return true;
        return false;
    };
    // Each try grabs the screen anew, since exposure may come before painting; the last grab
    // serves the checks below.
    QTRY_VERIFY(lastDrawn());
    ASSERT_TRUE(lastDrawn());
    ASSERT_TRUE(screen.save(QStringLiteral("smile_picker.png")));
    EXPECT_EQ(screen.pixelColor(last.center() + QPoint(last.width() + 1, 0)), QColor(Qt::white));
    picker->hide();
}

} // namespace
