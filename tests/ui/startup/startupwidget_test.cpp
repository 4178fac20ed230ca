/*
 * Drives the start-up screen through its graphics view with clicks and keys, and checks what it
 * accepts, what it warns about, how its parts lie and what closing it does. The fixture shows a
 * fresh, active screen for each test and counts its accepted signals, while its helpers find
 * buttons, labels and fields by walking the scene. A new login is checked against the protocols
 * only when the event loop runs, so tests that ask a button about it process events first.
 * Warnings are taken from the fake gui core, not from message boxes.
 */
#include "fakes/screen_world.h"
#include "protocolitem.h"
#include "support/event_wait.h"
#include "support/fakes/gui_world.h"
#include "support/fakes/null_protocol.h"
#include "support/test_application.h"
#include <weftline/application/time_seam.h>
#include <zyl/application/versioninfo.h>
#include <zyl/startup/startupwidget.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QTextDocument>
#include <QTimeLine>

namespace {

// The screen is made in the constructor's body, when the time scale and the faked world already
// exist, and deleted in the destructor's body, while they still do. Tests share nothing, as
// googletest builds a new fixture for each.
class StartUpWidgetTest : public testing::Test
{
protected:
    StartUpWidgetTest()
    {
        screen = new CStartUpWidget(gui, Ptr<ILoginPlugin>());
        QObject::connect(screen, &CStartUpWidget::accepted, [this] { ++accepts; });
        screen->show();
        screen->activateWindow();
        // Key presses and focus checks depend on an active window, so the fixture waits for it
        // here.
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen));
    }
    // A screen that was closed has deleted itself and left the pointer null; deleting null does
    // nothing.
    ~StartUpWidgetTest() override { delete screen.data(); }

    QGraphicsView* view() const { return screen->findChild<QGraphicsView*>(); }
    // Gives the protocol buttons in stacking order, lowest first, by casting each scene item.
    QList<CProtocolItem*> buttons() const
    {
        QList<CProtocolItem*> found;
        for (QGraphicsItem* item : view()->scene()->items(Qt::AscendingOrder))
            if (auto* button = dynamic_cast<CProtocolItem*>(item))
                found.append(button);
        return found;
    }
    // Returns null when no button has the signature; the tests use only the two that the faked
    // world offers, "fake" and "fakemail".
    CProtocolItem* button(QString const& a_signature) const
    {
        for (CProtocolItem* item : buttons())
            if (item->protocol()->signature() == a_signature)
                return item;
        return nullptr;
    }
    // Matches by prefix, so a label with a changing tail, such as the version line, can be found
    // by its fixed start. Null when there is none, which is why tests assert the result first.
    QGraphicsTextItem* text(QString const& a_prefix) const
    {
        for (QGraphicsItem* item : view()->scene()->items())
            if (auto* label = dynamic_cast<QGraphicsTextItem*>(item);
                label && label->toPlainText().startsWith(a_prefix))
                return label;
        return nullptr;
    }
    // The line edits sit in the scene inside proxy widgets and are told apart by echo mode alone:
    // true gives the one that hides its text, false the first that does not.
    QLineEdit* field(bool a_password) const
    {
        for (QGraphicsItem* item : view()->scene()->items())
            if (auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item))
                if (auto* edit = qobject_cast<QLineEdit*>(proxy->widget()))
                    if ((edit->echoMode() == QLineEdit::Password) == a_password)
                        return edit;
        return nullptr;
    }
    // Closing only posts the deletion, and a deferred delete waits for an event loop to take it
    // up. Sending those events by hand deletes the screen before this returns, so the caller can
    // test the pointer at once.
    void closeScreen()
    {
        screen->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Clicks a fixed point in the button's own coordinates, the part that signs on. The point goes
    // from item to scene to view, and the click is sent to the viewport because that is the widget
    // in which a graphics view gets its mouse events.
    void clickLogin(CProtocolItem* a_button)
    {
        QPoint const at = view()->mapFromScene(a_button->mapToScene(QPointF(36, 25)));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at);
    }
    // Like clickLogin, but aims at the middle of the item's bounding rectangle.
    void clickOn(QGraphicsItem* a_item)
    {
        QPoint const at = view()->mapFromScene(a_item->mapToScene(a_item->boundingRect().center()));
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, {}, at);
    }
    // The login check runs from the event loop.
    void type(QString const& a_login, QString const& a_password)
    {
        screen->setLogin(a_login);
        screen->setPassword(a_password);
        QCoreApplication::processEvents();
    }

    // Members are built in this order, so the time scale is in force before the world is made.
    timeSeam::CScopedScale fast { 0.01 };
    CScreenWorld screenWorld;
    // This and the next member are references into screenWorld and must stay declared after it.
    CGuiWorld& world = screenWorld.world;
    Ptr<CScreenGuiCore>& gui = screenWorld.gui;
    // A guarded pointer, because the screen deletes itself on close: it turns null then, which the
    // closing test reads and the destructor relies on.
    QPointer<CStartUpWidget> screen;
    int accepts = 0;
};

TEST_F(StartUpWidgetTest, TitleSizeAndVersionLine)
{
    EXPECT_EQ(screen->windowTitle(), "ZYL: Авторизация");
    // The window takes exactly the size of its background picture.
    EXPECT_EQ(screen->size(), QPixmap(QStringLiteral(ZYL_TEST_IMAGES "/loginbg.png")).size());
    ASSERT_TRUE(text("Версия: "));
    EXPECT_EQ(text("Версия: ")->toPlainText(),
        QStringLiteral("Версия: ") + QString::fromUtf8(NApplicationInfo::kVersionText));
    // The program's three protocols fit one row.
    EXPECT_GT(screen->width() - 76, 24 + 2 * 101);
}

TEST_F(StartUpWidgetTest, TypedLoginTellsEachButtonWhetherItsProtocolTakesIt)
{
    ASSERT_EQ(buttons().size(), 2);
    screen->setLogin(QStringLiteral("12-34"));
    EXPECT_FALSE(button("fake")->canLogin()); // the check is queued
    QCoreApplication::processEvents();
    EXPECT_TRUE(button("fake")->canLogin());
    EXPECT_FALSE(button("fakemail")->canLogin());
}

TEST_F(StartUpWidgetTest, ClickWithoutPasswordWarnsAndClearsTheConnectingLook)
{
    // The login suits the "fake" protocol, so the missing password is the only ground left for a
    // warning.
    type(QStringLiteral("12-34"), QString());
    clickLogin(button("fake"));
    processPostedEvents();
    EXPECT_EQ(accepts, 0);
    // A refused click must not leave the button looking as if it were connecting.
    EXPECT_FALSE(button("fake")->isConnecting());
    auto const warnings = gui->takeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].first, "Предупреждение");
    EXPECT_EQ(warnings[0].second, "Введите пароль");
}

TEST_F(StartUpWidgetTest, ClickForAProtocolThatRefusesTheLoginWarns)
{
    // Here the password is filled, so the warning can only come from "fakemail" not taking this
    // login.
    type(QStringLiteral("12-34"), QStringLiteral("pw"));
    clickLogin(button("fakemail"));
    processPostedEvents();
    EXPECT_EQ(accepts, 0);
    EXPECT_FALSE(button("fakemail")->isConnecting());
    auto const warnings = gui->takeWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].second, "Введенная учетная запись не подходит для выбранного Вами протокола.");
}

TEST_F(StartUpWidgetTest, ClickWithLoginAndPasswordIsAccepted)
{
    type(QStringLiteral("12-34"), QStringLiteral("pw"));
    clickLogin(button("fake"));
    EXPECT_EQ(accepts, 1);
    EXPECT_EQ(screen->m_protocolId, "fake");
    EXPECT_TRUE(button("fake")->isConnecting());
    // Disabling the screen, as during a sign-on, keeps the connecting look; enabling it again is
    // what ends it.
    screen->setZYLEnabled(false);
    EXPECT_TRUE(button("fake")->isConnecting());
    screen->setZYLEnabled(true);
    EXPECT_FALSE(button("fake")->isConnecting());
}

TEST_F(StartUpWidgetTest, ReturnInThePasswordLogsInThroughTheOneAcceptingProtocol)
{
    struct Case
    {
        char const* login;
        char const* password;
        int accepts;
        char const* warning;
    };
    // The first row signs on through "fake", the one protocol that takes the login. The second
    // lacks a password. In the third no protocol takes "nobody", so the screen cannot choose one
    // and asks for a click on a button.
    Case const cases[] = {
        { "12-34", "pw", 1, nullptr },
        { "12-34", "", 0, "Введите пароль" },
        { "nobody", "pw", 0, "Кликните на \"войти\" нужного Вам протокола" },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.login);
        // The rows share one screen, so the count starts again at zero for each.
        accepts = 0;
        screen->setLogin(QString::fromUtf8(c.login));
        screen->setPassword(QString::fromUtf8(c.password));
        QTest::keyClick(field(true), Qt::Key_Return);
        processPostedEvents();
        EXPECT_EQ(accepts, c.accepts);
        auto const warnings = gui->takeWarnings();
        if (c.warning) {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0].second, QString::fromUtf8(c.warning));
        } else {
            EXPECT_TRUE(warnings.empty());
            EXPECT_EQ(screen->m_protocolId, "fake");
        }
        // Clears the connecting look that an accepted row leaves behind, so the next row starts
        // from a screen at rest.
        screen->setZYLEnabled(true);
    }
}

// Return anywhere on the screen signs on, as a dialog's default button
// would: in the login with the password filled (a saved one), or on a
// check box. In the login with no password yet it goes on to the password.
TEST_F(StartUpWidgetTest, ReturnOnTheLoginOrACheckBoxSignsOnOnceThePasswordIsThere)
{
    struct Case
    {
        char const* focus;
        char const* password;
        Qt::Key key;
        int accepts;
        bool passwordFocused;
    };
    // In the third row Return neither signs on nor warns, but moves the focus to the password. The
    // fourth expects the focus there too, only because it started there.
    Case const cases[] = {
        { "login", "pw", Qt::Key_Return, 1, false },
        { "login", "pw", Qt::Key_Enter, 1, false },
        { "login", "", Qt::Key_Return, 0, true },
        { "password", "pw", Qt::Key_Return, 1, true },
        { "Запомнить", "pw", Qt::Key_Return, 1, false },
        { "Подключаться автоматически", "pw", Qt::Key_Enter, 1, false },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(std::string(c.focus) + " " + c.password + " " + std::to_string(c.key));
        accepts = 0;
        type(QStringLiteral("12-34"), QString::fromUtf8(c.password));
        QWidget* target = nullptr;
        for (QGraphicsItem* item : view()->scene()->items())
            if (auto* proxy = dynamic_cast<QGraphicsProxyWidget*>(item)) {
                auto* const edit = qobject_cast<QLineEdit*>(proxy->widget());
                auto* const box = qobject_cast<QAbstractButton*>(proxy->widget());
                bool const password = edit && edit->echoMode() == QLineEdit::Password;
                // The words "login" and "password" pick a line edit by its role; other focus names
                // are compared with the label of a check box. "Запомнить" equals neither role, so
                // it can only match a box.
                if ((edit && QLatin1String(c.focus) == QLatin1String(password ? "password" : "login"))
                    || (box && box->text() == QString::fromUtf8(c.focus)))
                    target = proxy->widget();
            }
        ASSERT_TRUE(target);
        // Focus is set anew in each row, as the row before may have moved it to the password.
        target->setFocus(Qt::OtherFocusReason);
        // As the user's key comes: to the view, through the scene's focus.
        QTest::keyClick(view(), c.key);
        processPostedEvents();
        EXPECT_EQ(accepts, c.accepts);
        EXPECT_EQ(field(true)->hasFocus(), c.passwordFocused);
        EXPECT_TRUE(gui->takeWarnings().empty());
        screen->setZYLEnabled(true);
    }
}

TEST_F(StartUpWidgetTest, SettingsLinkAsksForTheLockedConnectionPageOnce)
{
    QList<QPair<SettingTabs, bool>> asked;
    // The overload is named to pick the signal that carries both the tab and the flag.
    QObject::connect(screen, QOverload<SettingTabs, bool>::of(&CStartUpWidget::showSettings),
        [&](SettingTabs a_tab, bool a_canChange) {
            asked.append({ a_tab, a_canChange });
        });
    ASSERT_TRUE(text("Настройки"));
    clickOn(text("Настройки"));
    // Comparing the whole list also fixes the number of signals: a second one for the same click
    // would fail here.
    EXPECT_EQ(asked, (QList<QPair<SettingTabs, bool>> { { ConnectionSettingsTab, false } }));
}

TEST_F(StartUpWidgetTest, AutoLoginChecksSavePassword)
{
    // Only one of the two flags passed is true, yet both getters must answer true: signing on
    // automatically needs the password to be saved.
    screen->setDefault(QStringLiteral("1"), QStringLiteral("p"), false, true, QStringLiteral("fake"));
    EXPECT_TRUE(screen->savePassword());
    EXPECT_TRUE(screen->autoLogin());
    EXPECT_EQ(screen->m_protocolId, "fake");
}

TEST_F(StartUpWidgetTest, ClosingQuitsOnlyWithoutAnActiveZylAccount)
{
    closeScreen();
    EXPECT_TRUE(screen.isNull()); // deleted on close
    // With no active account, closing asks the gui core to quit exactly once, with false.
    EXPECT_EQ(gui->quits, QList<bool> { false });

    // From here an account is active. The first screen is already gone, so the pointer can take a
    // second one.
    world.accounts->active = _new_ptr(new CFakeZylAccount);
    screen = new CStartUpWidget(gui, Ptr<ILoginPlugin>());
    screen->show();
    closeScreen();
    // Still the one entry from the first screen: the second close added no quit.
    EXPECT_EQ(gui->quits.size(), 1);
}

} // namespace

// No text of the screen lies over another or over a field, with the
// buttons at rest and zoomed open ("настроить" over "mail.ru" was one).
TEST_F(StartUpWidgetTest, NoTextLiesOverAnotherAtRestOrZoomedOpen)
{
    // The scene rectangle of a label without its document margin, so that empty rims may overlap
    // while the letters may not.
    auto const letters = [](QGraphicsTextItem const* a_text) {
        qreal const margin = a_text->document()->documentMargin();
        return a_text->mapRectToScene(a_text->boundingRect().adjusted(margin, margin, -margin, -margin));
    };
    // The resting state must come first, since the second pass zooms the buttons open and nothing
    // zooms them back.
    for (bool const open : { false, true }) {
        if (open)
            for (CProtocolItem* each : buttons()) {
                each->zoomIn();
                auto* const zoom = each->findChild<QTimeLine*>(QStringLiteral("zoom"));
                // Rectangles are measured only after the zoom has stopped; during it they would be
                // those of a passing state.
                ASSERT_TRUE(eventWait::until([&] { return zoom->state() == QTimeLine::NotRunning; }));
            }
        QList<QPair<QString, QRectF>> shown;
        for (QGraphicsItem* item : view()->scene()->items()) {
            if (!item->isVisible())
                continue;
            if (auto const* text = dynamic_cast<QGraphicsTextItem*>(item))
                shown.append({ text->toPlainText(), letters(text) });
            else if (auto const* proxy = dynamic_cast<QGraphicsProxyWidget*>(item))
                shown.append({ proxy->widget()->metaObject()->className(), proxy->sceneBoundingRect() });
        }
        // Compares each pair once: with three entries the pairs are 0-1, 0-2 and 1-2. The names
        // are kept only to tell in a failure which two met.
        for (int i = 0; i < shown.size(); ++i)
            for (int j = i + 1; j < shown.size(); ++j)
                EXPECT_FALSE(shown[i].second.intersects(shown[j].second))
                    << open << " " << shown[i].first.toStdString() << " / " << shown[j].first.toStdString();
    }
}
