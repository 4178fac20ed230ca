#include "fakes/account_settings.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"
#include <zyl/controls/workarea.h>
#include <zyl/guicore/geometrycontroller.h>
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

// The X server and the window manager start with the test, beside the other
// tests: they may be slow to answer, and each wait ends once its condition holds.
constexpr int kX11WaitMs = 30000;

// The geometry controller of a fake GUI core and its settings, over the X
// server's own work area.
class GeometryOnX11 : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        NControls::setWorkArea(std::nullopt);
        area = NControls::workArea();
        controller = std::make_unique<CGeometryController>(world.gui.get());
    }

    CGuiWorld world;
    CAccountSettings settings { world };
    QRect area;
    std::unique_ptr<CGeometryController> controller;
};

} // namespace

// Under openbox a window has real decorations: the controller fits the
// whole frame, title bar included, into the work area.
TEST_F(GeometryOnX11, theFrameWithItsDecorationsFitsTheWorkArea)
{
    QWidget window;
    window.resize(300, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kX11WaitMs));
    // Decorated once the window manager has framed it.
    ASSERT_TRUE(eventWait::until([&] { return window.frameGeometry() != window.geometry(); }));
    controller->registerWindow(NSettings::NWindowsNames::contactList, &window, QRectF(0.5, 0, 1, 1));
    EXPECT_TRUE(eventWait::until([&] { return area.contains(window.frameGeometry()); }))
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " " << window.frameGeometry().width()
        << "x" << window.frameGeometry().height();
    EXPECT_GT(window.frameGeometry().height(), window.geometry().height());
    EXPECT_EQ(window.frameGeometry().top(), area.top());
}

// The contact list registers before it is shown: the window manager frames
// it later, and the title bar must still end on the screen.
TEST_F(GeometryOnX11, aWindowRegisteredBeforeItIsFramedKeepsItsTitleBarOnTheScreen)
{
    QWidget window;
    controller->registerWindow(NSettings::NWindowsNames::contactList, &window, QRectF(5.0 / 6, 0, 1.0 / 6, 1));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, kX11WaitMs));
    ASSERT_TRUE(eventWait::until([&] { return window.frameGeometry() != window.geometry(); }));
    EXPECT_TRUE(eventWait::until([&] { return window.frameGeometry().top() == area.top(); }))
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " " << window.frameGeometry().width()
        << "x" << window.frameGeometry().height();
    EXPECT_TRUE(area.contains(window.frameGeometry()));
    // Its own placing, however often the window manager reports it, is no
    // move of the user's: the default stays, and nothing is written.
    QCoreApplication::processEvents();
    EXPECT_EQ(
        settings.plugin->setting(NSettings::NWindowsNames::contactList, NSettings::NWindowsNames::groupName).toRectF(),
        QRectF(5.0 / 6, 0, 1.0 / 6, 1));
    // The whole screen, the window manager's title bar included, for a look.
    QDir().mkpath(QStringLiteral("pictures"));
    EXPECT_TRUE(
        QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("pictures/framed-contact-list.png")));
}
