#include "fakes/popup_fakes.h"
#include "fakes/popup_host.h"
#include "support/qt_printers.h"
#include <zyl/controls/workarea.h>
#include <zyl/netwm/netwm.h>
#include <zyl/popup/popupwindow.h>

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace {

class CBoxPopup : public CPopupWindow
{
public:
    explicit CBoxPopup(Ptr<IGuiCore> const& a_gui)
        : CPopupWindow(a_gui, RightBottom, QString())
    {
        setFixedSize(300, 150);
    }
    QString id() const override { return QStringLiteral("box"); }
};

} // namespace

// Under Xvfb at 1280 x 800 without a window manager the screen's own work
// area is the whole screen, and the first pop-up lands where the tests with
// a fixed work area expect it.
TEST(PopupOnX11, theRealWorkAreaGivesTheSameFirstPlace)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    CGuiWorld world;
    NControls::setWorkArea(std::nullopt);
    EXPECT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1280, 800));
    EXPECT_EQ(NControls::workArea(), QRect(0, 0, 1280, 800));
    CPopupHost host;
    QPointer<CBoxPopup> const popup = new CBoxPopup(world.gui);
    host.showPopup(popup);
    EXPECT_EQ(popup->frameGeometry().topLeft(), QPoint(980, 650));
}

// A pop-up asks the window manager to leave it out of the taskbar and the
// pager, each time it is shown.
TEST(PopupOnX11, aPopupSkipsTheTaskbar)
{
    CGuiWorld world;
    netwm::init();
    CPopupHost host;
    QPointer<CBoxPopup> const popup = new CBoxPopup(world.gui);
    for (int shown = 0; shown < 2; ++shown) {
        host.showPopup(popup);
        netwm::net_wm_state state {};
        netwm::getNetwmState(popup->winId(), &state);
        EXPECT_TRUE(state.skip_taskbar) << shown;
        EXPECT_TRUE(state.skip_pager) << shown;
        popup->hide();
    }
}
