/*
 * Drives the message window plugin inside a world of fakes: a test signs contacts on, then hands
 * the window a fake message or opens a contact's page, and reads the result from the page stack,
 * the tab bar, the recorded warnings and the history queries. Contacts exist for a test after
 * signOn, so it comes before any lookup by uin. What a chat page shows is read by running script
 * in its web view, which needs waitForPage first. Keys go straight to a page's editor, and slots
 * of the plugin are invoked by name.
 */
#include "fakes/fake_message.h"
#include "fakes/messagewindow_world.h"
#include "messagewebview.h"
#include "messagewidget.h"
#include "sendbutton.h"
#include "support/event_wait.h"
#include "support/layout_checks.h"
#include "textedit.h"
#include <weftline/application/wall_clock.h>
#include <zyl/controls/zylmenu.h>
#include <zyl/guicore/geometrycontroller.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/messagewindow/zyltab.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/settings/settingnames.h>

#include <QStackedWidget>
#include <QTest>
#include <QTimeLine>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class MessageWindowTest : public ::testing::Test
{
protected:
    // Message stamps come from the time seam and not from the system clock directly, so they agree
    // with code that reads the same seam.
    QDateTime now() const { return timeSeam::currentDateTime(); }
    MessageWindowWorld world;
};

TEST_F(MessageWindowTest, AMessageOpensAHiddenPageAndLeavesTheCurrentOne)
{
    world.signOn({ QStringLiteral("300"), QStringLiteral("301") });
    CMessageWindowPlugin& window = world.window();
    EXPECT_EQ(window.window()->windowTitle(), QStringLiteral("Окно сообщений"));
    EXPECT_NE(window.window()->geometry().width(), 0);
    EXPECT_EQ(window.window()->objectName(), NSettings::NWindowsNames::messageWindow);

    // With no page open yet, the first message makes its contact's tab the current one, though the
    // window stays hidden.
    window.addMessage(fakeIncoming(world.contact("300"), QStringLiteral("один"), now()));
    EXPECT_FALSE(window.window()->isVisible());
    EXPECT_EQ(window.stack()->count(), 1);
    EXPECT_EQ(window.tabBar()->currentId(), world.zylContact("300"));
    // A message for another contact adds a second page behind the current one: 300 stays current
    // and 301 is marked as having something new.
    window.addMessage(fakeIncoming(world.contact("301"), QStringLiteral("два"), now()));
    EXPECT_EQ(window.stack()->count(), 2);
    EXPECT_EQ(window.tabBar()->currentId(), world.zylContact("300"));
    EXPECT_TRUE(window.tabBar()->hasNewMessage(world.zylContact("301")));
    EXPECT_FALSE(window.window()->isVisible());
}

// With the real fonts nothing of the window is cut or lies over another
// part; the picture stays in pictures/ for a look.
TEST_F(MessageWindowTest, TheWindowShowsItsTextsWhole)
{
    world.signOn({ QStringLiteral("300"), QStringLiteral("301") });
    CMessageWindowPlugin& window = world.window();
    window.addMessage(fakeIncoming(world.contact("300"), QStringLiteral("один"), now()));
    window.addMessage(fakeIncoming(world.contact("301"), QStringLiteral("два"), now()));
    window.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.window()));
    // The tab strip's texts slide into place first.
    auto const settled = [&] {
        // The search goes through all descendants, so an animation deep in the tab strip counts
        // too. With no time line at all the window passes as settled.
        for (QTimeLine const* line : window.window()->findChildren<QTimeLine*>())
            if (line->state() == QTimeLine::Running)
                return false;
        return true;
    };
    ASSERT_TRUE(eventWait::until(settled));
    // The last step of an animation can leave repaints and layout requests queued; they run before
    // the picture is taken and the layout is measured.
    QCoreApplication::processEvents();
    EXPECT_TRUE(savePicture(window.window(), QStringLiteral("message-window")));
    QStringList const faults = layoutFaults(window.window());
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(MessageWindowTest, TheWindowRegistersItsDefaultGeometry)
{
    // The lookup runs before the test touches the window, so the item must have been registered
    // while the world was set up. No contact is needed for it.
    CWindowItem const* const item = world.gui->geometryController()->windowByName(QStringLiteral("messageWindow"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->widget, world.window().window());
    // Position and size are fractions, not pixels: the left edge lies at 1/6 and the right one at
    // 1/6 + 4/9 = 11/18.
    EXPECT_EQ(item->defaultRect, QRectF(1.0 / 6, 1.0 / 6, 4.0 / 9, 4.0 / 9));
}

TEST_F(MessageWindowTest, TabsCloseAndComeBack)
{
    world.signOn({ QStringLiteral("300"), QStringLiteral("301"), QStringLiteral("302") });
    CMessageWindowPlugin& window = world.window();
    Ptr<IZylContact> const first = world.zylContact("300");
    window.openMessageWindow(first);
    EXPECT_TRUE(window.window()->isVisible());
    EXPECT_EQ(window.window()->windowTitle(), first->caption() + QStringLiteral(": Окно сообщений"));

    window.openMessageWindow(world.zylContact("301"));
    window.openMessageWindow(world.zylContact("302"));
    // Both steps wrap round the ends: 302 was opened last and is current, the next tab after it is
    // 300, and the one before 300 is 302 again. A slot name that no longer exists fails at run
    // time, not in the build, and shows in the expectation that follows.
    QMetaObject::invokeMethod(&window, "nextTab");
    EXPECT_EQ(window.tabBar()->currentId(), first);
    QMetaObject::invokeMethod(&window, "prevTab");
    EXPECT_EQ(window.tabBar()->currentId(), world.zylContact("302"));

    // The contacts are offline: all three go, the current one included.
    QMetaObject::invokeMethod(&window, "closeAllOfflineTabs");
    EXPECT_TRUE(window.tabBar()->isEmpty());
    EXPECT_FALSE(window.window()->isVisible());
    // Work queued by the closing runs before a tab is opened again, so that the count of 1 below
    // speaks of the new page alone.
    settleEvents();

    window.openMessageWindow(first);
    EXPECT_TRUE(window.window()->isVisible());
    EXPECT_EQ(window.stack()->count(), 1);
    // Closing the last tab hides the window as well.
    QMetaObject::invokeMethod(&window, "closeTab");
    EXPECT_FALSE(window.window()->isVisible());
}

TEST_F(MessageWindowTest, SendingChecksTheConnection)
{
    world.signOn({ QStringLiteral("300") }, false);
    ASSERT_FALSE(world.kernel.zylAccount->IsConnected());
    CMessageWindowPlugin& window = world.window();
    Ptr<IZylContact> const contact = world.zylContact("300");
    window.openMessageWindow(contact);
    CMessageWidget* const page = world.page("300");
    // The text has to survive the failed sending below, so the user does not lose it.
    page->editor()->insertText(QStringLiteral("привет"));

    QTest::keyClick(page->editor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(world.gui->warnings, QStringList { QStringLiteral("Подключение|Нет соединения с сервером.") });
    EXPECT_EQ(page->editor()->toPlainText(), QStringLiteral("привет"));

    // The fake collects warnings, so the first is cleared for the exact comparison with the
    // second.
    world.gui->warnings.clear();
    Ptr<IContact> const through = world.contact("300");
    // The connection is still missing, yet the one warning expected now is about the switched-off
    // account: that check comes first and stops the sending. The contact is set on the send button
    // because the message goes through the button's default contact.
    through->account()->enable(false);
    page->sendButton()->setNewDefaultContact(through);
    QTest::keyClick(page->editor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(world.gui->warnings, QStringList { QStringLiteral("Подключение|аккаунт 100 не активен. ") });
}

TEST_F(MessageWindowTest, ReturnStartsALineAndTheSendKeyIsConfigurable)
{
    // Without a connection an attempt to send leaves a warning. An empty list therefore means that
    // a key did not send, and one entry means that it did.
    world.signOn({ QStringLiteral("300") }, false);
    world.window().openMessageWindow(world.zylContact("300"));
    CMessageWidget* const page = world.page("300");
    page->editor()->insertText(QStringLiteral("a"));
    QTest::keyClick(page->editor(), Qt::Key_Return);
    EXPECT_EQ(page->editor()->toPlainText(), QStringLiteral("a\n"));
    EXPECT_TRUE(world.gui->warnings.isEmpty());

    // A changed setting reaches an open page through loadKeySequences. After it Ctrl+Return no
    // longer sends but adds a line, "a\n" becoming "a\n\n", and plain Return sends.
    world.settings->setSetting(NSettings::NKeys::sendMessageKey, QStringLiteral("Return"), NSettings::NKeys::groupName);
    page->loadKeySequences();
    QTest::keyClick(page->editor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(page->editor()->toPlainText(), QStringLiteral("a\n\n"));
    QTest::keyClick(page->editor(), Qt::Key_Return);
    EXPECT_EQ(world.gui->warnings.size(), 1);
}

TEST_F(MessageWindowTest, TheCloseMenuOffersThreeEntriesInOrder)
{
    world.signOn({ QStringLiteral("300") });
    world.window().openMessageWindow(world.zylContact("300"));
    QStringList entries;
    for (QAction* action : world.page("300")->closeButton()->menu()->actions())
        entries.append(action->text());
    // Separators are actions with an empty text, so this comparison also fails if one is put
    // between the entries.
    EXPECT_EQ(entries,
        (QStringList { QStringLiteral("Закрыть текущую беседу"), QStringLiteral("Закрыть все беседы, кроме текущей"),
            QStringLiteral("Закрыть всех, кто не в сети") }));
}

TEST_F(MessageWindowTest, APageAsksTheHistoryForTheLastConversation)
{
    world.signOn({ QStringLiteral("300") });
    Ptr<IContact> const contact = world.contact("300");
    // The answer is laid ready before the page opens, because opening is what starts the query.
    world.history->nextMessages = { fakeIncoming(contact, QStringLiteral("давно"), now().addDays(-1)) };
    world.window().openMessageWindow(world.zylContact("300"));
    ASSERT_EQ(world.history->queries.size(), 1);
    // The order matters: the limit and the talker have to be set before process runs the query.
    EXPECT_EQ(world.history->queries.at(0)->calls,
        (QStringList { QStringLiteral("setLast 1"), QStringLiteral("addTalker 300"), QStringLiteral("process") }));
    CMessageWebView* const view = world.view("300");
    // The page loads asynchronously; script run earlier could miss the message.
    waitForPage(view);
    EXPECT_EQ(pageValue(view, QStringLiteral("document.getElementById('mes-1') != null")).toBool(), true);
    EXPECT_EQ(world.page("300")->sendButton()->defaultContact(), contact);
}

// A chat opened with its history shows the last message, also once the
// page has become smaller or narrower: a window manager sizes a window
// after it is shown, when the history was laid out already. Once the user
// has scrolled away from the end, a resize leaves the page where it is.
TEST_F(MessageWindowTest, AChatOpenedWithItsHistoryKeepsToTheLastMessageAsTheWindowIsSized)
{
    world.signOn({ QStringLiteral("300") });
    Ptr<IContact> const contact = world.contact("300");
    // Forty lines, ten minutes apart, overflow the view. The last is stamped 39 * 600 = 23400
    // seconds, or 6.5 hours, after yesterday's start and so still lies in the past. The repeated
    // text makes lines long enough to wrap anew when the width changes.
    for (int i = 0; i < 40; ++i)
        world.history->nextMessages.append(
            fakeIncoming(contact, QStringLiteral("строка %1 ").arg(i).repeated(8), now().addDays(-1).addSecs(i * 600)));
    QWidget* const window = world.window().window();
    world.window().openMessageWindow(world.zylContact("300"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    CMessageWebView* const view = world.view("300");
    waitForPage(view);
    // Pixels of the document hidden below the view: a height of 2000 scrolled to 1500 in a view of
    // 500 gives 0, the very end. The check allows 1 for rounding.
    auto const belowTheView = [view] {
        return pageValue(view, QStringLiteral("document.body.scrollHeight - document.body.scrollTop - innerHeight"))
            .toInt();
    };
    for (QSize const size : { QSize(900, 900), QSize(250, 300), QSize(600, 200) }) {
        window->resize(size);
        settleEvents();
        EXPECT_LE(belowTheView(), 1) << size.width() << "x" << size.height();
    }
    pageValue(view, QStringLiteral("document.body.scrollTop = 100;"));
    // The page notices the scrolling in a later event. Resizing before the flag has dropped would
    // still pull it back to the end.
    QTRY_VERIFY(!pageValue(view, QStringLiteral("keepsToTheEnd")).toBool());
    // This size differs from the last one in the loop, so a resize really takes place.
    window->resize(300, 300);
    settleEvents();
    EXPECT_EQ(pageValue(view, QStringLiteral("document.body.scrollTop")).toInt(), 100);
}

} // namespace
