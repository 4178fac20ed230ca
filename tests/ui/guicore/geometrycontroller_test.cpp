/*
 * Checks how the geometry controller places windows from rectangles stored as fractions of the
 * work area, and how it writes a user's move back as such fractions. The expected pixels follow
 * from a work area of 1280 by 800, except in the last test, which sets its own. Placing and saving
 * may come some event rounds later, so the tests wait for the frame or the stored value and then
 * compare. Splitters registered under one name are checked for sharing their sizes.
 */
#include "fakes/account_settings.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"
#include <zyl/controls/workarea.h>
#include <zyl/guicore/geometrycontroller.h>
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

#include <QSignalBlocker>
#include <QSplitter>
#include <QTest>

namespace {

using namespace NSettings::NWindowsNames;

// The right sixth of the work area at full height: 1280 * 5/6 rounds to x 1067 and 1280 / 6 to a
// width of 213.
QRectF const kRightEdge(5.0 / 6, 0, 1.0 / 6, 1);

// The window is shown and exposed before a test registers it, so these tests cover a window that
// is already on the screen.
class GeometryControllerTest : public testing::Test
{
protected:
    GeometryControllerTest()
    {
        window.resize(300, 300);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Waits for the outer frame, not the client area, to equal the given rectangle; false means
    // that it did not within the wait.
    bool settled(QRect const& a_frame)
    {
        return eventWait::until([&] { return window.frameGeometry() == a_frame; });
    }

    // The order matters: settings and controller are built from the world, and the window,
    // declared last, is destroyed first, while the controller still exists.
    CGuiWorld world;
    CAccountSettings settings { world };
    CGeometryController controller { world.gui.get() };
    QWidget window;
};

} // namespace

TEST_F(GeometryControllerTest, aNewWindowTakesItsDefaultPlaceAndSavesNothing)
{
    EXPECT_TRUE(controller.registerWindow(contactList, &window, kRightEdge));
    EXPECT_TRUE(settled(QRect(1067, 0, 213, 800)));
    // Gives a late save the chance to happen before the check. Pixels turned back into fractions
    // would give 1067/1280, about 0.8336, which differs from the default's 5/6.
    QCoreApplication::processEvents();
    // A save would have stored the pixels' fractions, not the default.
    EXPECT_EQ(settings.plugin->setting(contactList, groupName).toRectF(), kRightEdge);
    EXPECT_EQ(window.objectName(), contactList);
    // Registering the same window again under its name returns false, even with another default.
    EXPECT_FALSE(controller.registerWindow(contactList, &window, QRectF(0, 0, 1, 1)));
}

TEST_F(GeometryControllerTest, aMoveByHandIsSavedAsFractionsOfTheWorkArea)
{
    controller.registerWindow(contactList, &window, kRightEdge);
    ASSERT_TRUE(settled(QRect(1067, 0, 213, 800)));
    // x becomes 640/1280 = 0.5 and y 200/800 = 0.25. The height stays 1.0 although the frame now
    // reaches down to 1000: a move is stored as it was made, without fitting.
    window.move(640, 200);
    ASSERT_TRUE(eventWait::until(
        [&] { return settings.plugin->setting(contactList, groupName).toRectF().x() == 640.0 / 1280; }));
    QRectF const stored = settings.plugin->setting(contactList, groupName).toRectF();
    EXPECT_DOUBLE_EQ(stored.y(), 200.0 / 800);
    EXPECT_DOUBLE_EQ(stored.width(), 213.0 / 1280);
    EXPECT_DOUBLE_EQ(stored.height(), 1.0);
}

TEST_F(GeometryControllerTest, aStoredRectangleIsFittedIntoTheWorkArea)
{
    // In pixels this is x -640, y 200, 1920 by 400. The width is cut to 1280 and the left edge
    // brought to 0.
    settings.plugin->setSetting(messageWindow, QRectF(-0.5, 0.25, 1.5, 0.5), groupName);
    controller.registerWindow(messageWindow, &window, kRightEdge);
    EXPECT_TRUE(settled(QRect(0, 200, 1280, 400)));
    // As wide as the work area and pushed past its right edge.
    settings.plugin->setSetting(messageWindow, QRectF(0.5, 0.5, 1, 0.75), groupName);
    // In pixels x 640, y 400, 1280 by 600. The size fits, so the frame is only shifted, left by
    // 640 and up by 200. No new registration is needed, the change of the setting is enough.
    EXPECT_TRUE(settled(QRect(0, 200, 1280, 600)));
}

TEST_F(GeometryControllerTest, settingsNoticesOfAllGroupsReapplyAndOthersAreIgnored)
{
    controller.registerWindow(contactList, &window, kRightEdge);
    ASSERT_TRUE(settled(QRect(1067, 0, 213, 800)));
    {
        // Silences the plug-in while the value changes, so that the window moves only on the
        // notices emitted by hand below; the braces end the silence before them.
        QSignalBlocker const quiet(settings.plugin.get());
        settings.plugin->setSetting(contactList, QRectF(0, 0, 0.5, 0.5), groupName);
    }
    // The right name in a foreign group must leave the window where it is, although a different
    // rectangle is already stored.
    emit settings.plugin->updateSetting(contactList, QStringLiteral("Other"));
    QCoreApplication::processEvents();
    EXPECT_EQ(window.frameGeometry(), QRect(1067, 0, 213, 800));
    emit settings.plugin->updateSetting(QString(), QString());
    EXPECT_TRUE(settled(QRect(0, 0, 640, 400)));
}

TEST_F(GeometryControllerTest, eachZylAccountKeepsItsOwnPlaces)
{
    controller.registerWindow(contactList, &window, kRightEdge);
    ASSERT_TRUE(settled(QRect(1067, 0, 213, 800)));
    window.move(0, 0);
    // The move has to be stored before the account changes, or the last check would have nothing
    // to find.
    ASSERT_TRUE(eventWait::until([&] { return settings.plugin->setting(contactList, groupName).toRectF().x() == 0; }));
    Ptr<CFakeZylAccount> const first = settings.account;
    // The next account has stored nothing: the default holds again.
    settings.login(QStringLiteral("other"));
    EXPECT_TRUE(settled(QRect(1067, 0, 213, 800)));
    // Asks the first account's own store: placing the window for the second account must not have
    // overwritten it.
    EXPECT_EQ(settings.plugin->zylAccountSettings(first)->store()->value(contactList, groupName).toRectF().x(), 0.0);
}

TEST_F(GeometryControllerTest, splittersOfOneNameShareTheirSizes)
{
    auto makeSplitter = [] {
        auto* splitter = new QSplitter;
        splitter->addWidget(new QWidget);
        splitter->addWidget(new QWidget);
        splitter->resize(400, 300);
        splitter->setSizes({ 200, 200 });
        return splitter;
    };
    std::unique_ptr<QSplitter> const first(makeSplitter());
    std::unique_ptr<QSplitter> second(makeSplitter());
    controller.registerSplitter(messageWindowSplitter, first.get());
    controller.registerSplitter(messageWindowSplitter, second.get());
    first->setSizes({ 100, 300 });
    // setSizes() does not emit splitterMoved, which Qt sends when the handle is dragged, so the
    // drag is imitated by hand.
    emit first->splitterMoved(100, 1);
    EXPECT_EQ(second->sizes(), first->sizes());

    // The controller must cope with a registered splitter that has been destroyed. The third one
    // then takes the shared sizes on registration, without any further signal.
    second.reset();
    std::unique_ptr<QSplitter> const third(makeSplitter());
    controller.registerSplitter(messageWindowSplitter, third.get());
    EXPECT_EQ(third->sizes(), first->sizes());
}

// The contact list registers before it is first shown, when the window has
// no frame yet: its frame, title bar included, must still end inside the
// work area once shown, and that first placing is no move of the user's.
TEST(GeometryControllerBeforeShow, aWindowRegisteredUnframedKeepsItsFrameInTheWorkArea)
{
    CGuiWorld world;
    CAccountSettings settings { world };
    // The area starts at y 30, which shows that fractions count from its corner and not from the
    // screen's: the stored y of 0 must come out as 30.
    QRect const area(0, 30, 1280, 770);
    NControls::setWorkArea(area);
    CGeometryController controller { world.gui.get() };
    settings.plugin->setSetting(contactList, QRectF(0.5, 0, 0.25, 1), groupName);
    QWidget window;
    controller.registerWindow(contactList, &window, kRightEdge);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Without a real frame around the window the test would prove nothing, so it stops here if the
    // two rectangles are equal.
    ASSERT_NE(window.frameGeometry(), window.geometry());
    // 0.5 * 1280 = 640 and 0.25 * 1280 = 320, over the full height of 770 from y 30.
    QRect const wanted(640, 30, 320, 770);
    // A ceiling for a busy machine: the wait ends once the frame is there.
    EXPECT_TRUE(eventWait::until([&] { return window.frameGeometry() == wanted; }));
    EXPECT_EQ(window.frameGeometry(), wanted);
    EXPECT_EQ(settings.plugin->setting(contactList, groupName).toRectF(), QRectF(0.5, 0, 0.25, 1));
}
