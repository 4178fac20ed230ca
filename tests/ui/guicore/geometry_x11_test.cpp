#include "fakes/account_settings.h"
#include "support/qt_printers.h"
#include <zyl/controls/workarea.h>
#include <zyl/guicore/geometrycontroller.h>
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTest>

// Under openbox a window has real decorations: the controller fits the
// whole frame, title bar included, into the work area.
TEST(GeometryOnX11, theFrameWithItsDecorationsFitsTheWorkArea)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    CGuiWorld world;
    CAccountSettings settings(world);
    NControls::setWorkArea(std::nullopt);
    QRect const area = NControls::workArea();
    CGeometryController controller(world.gui.get());
    QWidget window;
    window.resize(300, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Decorated once the window manager has framed it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.frameGeometry() != window.geometry(); }, 10000));
    controller.registerWindow(NSettings::NWindowsNames::contactList, &window, QRectF(0.5, 0, 1, 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(window.frameGeometry()); }, 5000))
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " " << window.frameGeometry().width()
        << "x" << window.frameGeometry().height();
    EXPECT_GT(window.frameGeometry().height(), window.geometry().height());
    EXPECT_EQ(window.frameGeometry().top(), area.top());
}
