/*
 * Checks what the GUI core holds on to and lets go of: windows whose icon follows the active
 * account, the pop-ups and tray icon it owns, and the request filter that points back to it.
 * Objects are watched through QPointer, which turns null on deletion without keeping anything
 * alive. Deletion may be deferred, so the tests flush those events before they look.
 */
#include "blinktrayicon.h"
#include "fakes/guicore_world.h"
#include "requestfilter.h"
#include "support/qt_printers.h"
#include "ui/popup/fakes/request_fakes.h"
#include <zyl/plugin/pluginnames.h>
#include <zyl/popup/messagepopup.h>
#include <zyl/popup/warningpopup.h>

#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <memory>

namespace {

// The test pictures are of one colour, so the middle pixel of the 16 by 16 icon tells which status
// is shown.
QColor lifecycleIconColour(QWidget const& a_widget)
{
    return a_widget.windowIcon().pixmap(16, 16).toImage().pixelColor(8, 8);
}

void releaseLifecycleObjects()
{
    settleGuiCoreEvents();
    // Qt holds back deferred deletions during ordinary event delivery outside an event loop, so
    // they have to be asked for by type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class GuiCoreLifecycleTest : public testing::Test
{
protected:
    GuiCoreWorld world;
};

} // namespace

TEST_F(GuiCoreLifecycleTest, registeredWindowsFollowTheActiveAccountsStatusUntilItIsDeactivated)
{
    QWidget first;
    auto gone = std::make_unique<QWidget>();
    world.gui->setupPalette(&first);
    // Registering a window twice must do no harm.
    world.gui->setupPalette(&first);
    world.gui->setupPalette(gone.get());
    EXPECT_EQ(lifecycleIconColour(first), QColor(Qt::gray));
    // Destroyed while registered: the status changes below must not reach the dead window.
    gone.reset();

    world.connectWithContact300();
    ASSERT_TRUE(world.kernel.zylAccount->IsConnected());
    EXPECT_EQ(lifecycleIconColour(first), QColor(Qt::green));
    // The status the user set, as in the tray: away no longer looks online.
    world.kernel.zylAccount->setStatus(ContactStatus(ContactStatus::Away));
    settleGuiCoreEvents();
    EXPECT_EQ(lifecycleIconColour(first), QColor(Qt::yellow));

    world.kernel.manager().unsetActiveZylAccount();
    // The icon is cleared so that any further update would show. The deactivated account then
    // announces a change, and the icon must stay empty.
    first.setWindowIcon(QIcon());
    QMetaObject::invokeMethod(world.kernel.zylAccount->getQObject(), "updateProperties");
    EXPECT_TRUE(first.windowIcon().isNull());
}

TEST_F(GuiCoreLifecycleTest, releasingTheGuiCoreDeletesWhatItOwnsAndLeavesThePluginsRegistered)
{
    // A null message opens the sample card, which gives a message pop-up without a contact.
    world.gui->popupMessage(Ptr<IMessage>());
    world.gui->popupWarning(QStringLiteral("Заголовок"), QStringLiteral("текст"));
    ASSERT_EQ(world.gui->popups().size(), 2);
    QPointer<CMessagePopup> const message = world.gui->messagePopup();
    QPointer<CPopupWindow> const warning = world.gui->popups().last();
    QPointer<CBlinkTrayIcon> const blink = world.gui->blinkIcon();
    QPointer<CGuiCore> const gui = world.gui.get();

    world.releaseGui();
    releaseLifecycleObjects();
    EXPECT_FALSE(gui);
    EXPECT_FALSE(message);
    EXPECT_FALSE(warning);
    EXPECT_FALSE(blink);
    for (QString const& name : { NPluginNames::contactList, NPluginNames::messageWindow, NPluginNames::addContact,
             NPluginNames::loginPlugin, NPluginNames::settingsWindow })
        EXPECT_TRUE(world.kernel.plugins()._plugin(name)) << name.toStdString();
}

// The GUI core owns its filter: a filter that kept it alive would keep a
// released GUI core, pop-ups and tray icon alive for good.
TEST_F(GuiCoreLifecycleTest, aFilterWhoseGuiCoreIsGoneTakesNoRequest)
{
    // Kept as a plain pointer and deleted at the end of the test, so its answers can still be read
    // after the GUI core has gone.
    auto* const side = new CScriptedConnectionRequest(IConnectionRequest::Authorization);
    Ptr<IMessage> const request = _new_ptr<IMessage>(new CFakeRequest(Ptr<ITalker>(), side));
    Ptr<IMessage> const plain = _new_ptr<IMessage>(new CFakeMessage(Ptr<ITalker>(), QStringLiteral("текст")));
    Ptr<IZylMessageFilter> const filter = _new_ptr<IZylMessageFilter>(new NGui::CRequestFilter(world.gui));

    // A null message and a plain one pass the filter; the request is taken and opens a pop-up.
    EXPECT_FALSE(filter->reject(Ptr<IMessage>()));
    EXPECT_FALSE(filter->reject(plain));
    EXPECT_TRUE(filter->reject(request));
    world.gui->popups().value(0)->close();
    releaseLifecycleObjects();

    QPointer<CGuiCore> const gui = world.gui.get();
    world.releaseGui();
    releaseLifecycleObjects();
    EXPECT_FALSE(gui);
    // Drops the answers from the first round, so that the last check sees only what the second
    // reject() causes.
    side->answers.clear();
    // The very request taken before now passes untouched and unanswered, as there is no GUI core
    // left to show it.
    EXPECT_FALSE(filter->reject(request));
    EXPECT_TRUE(side->answers.isEmpty());
    delete side;
}
