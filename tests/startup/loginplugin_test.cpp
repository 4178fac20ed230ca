#include "cloginplugin.h"
#include "support/fakes/gui_world.h"
#include "support/fakes/null_protocol.h"
#include "support/recording_sink.h"
#include "support/test_application.h"
#include <weftline/defer/defer_base.h>
#include <weftline/notification/notification_error.h>
#include <weftline/sequence/check_exception.h>
#include <zyl/application/izylapplication.h>
#include <zyl/controls/workarea.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/iaccountsplugin.h>
#include <zyl/popup/questionpopup.h>
#include <zyl/protocol/protocolproperties.h>
#include <zyl/settings/settingnames.h>
#include <zyl/startup/iloginsecretstore.h>
#include <zyl/startup/startupwidget.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace {

// A store with room for one login and password pair. An unreachable store changes nothing, so what
// was kept before an outage is still there after it.
class CMemoryLoginStore : public ILoginSecretStore
{
public:
    Answer read(Entry& a_entry) override
    {
        // Counted before the reachability check, here and in write() and remove(), so a failed
        // attempt counts as asking the store too.
        ++calls;
        if (unreachable)
            return Answer::Unreachable;
        // The caller's entry is left untouched unless the answer is Done.
        if (!entry)
            return Answer::NotFound;
        a_entry = *entry;
        return Answer::Done;
    }
    Answer write(Entry const& a_entry) override
    {
        ++calls;
        if (unreachable)
            return Answer::Unreachable;
        entry = a_entry;
        return Answer::Done;
    }
    Answer remove() override
    {
        ++calls;
        if (unreachable)
            return Answer::Unreachable;
        // Removing from an empty store also answers Done; NotFound comes from read() alone.
        entry.reset();
        return Answer::Done;
    }

    // Empty means nothing is kept. Tests set and inspect it directly, which leaves the call count
    // alone.
    std::optional<Entry> entry;
    bool unreachable = false;
    int calls = 0;
};

// The kind of error the accounts call a refused login.
ZYL_DECLARE_ERROR(refusedLogin);
ZYL_DEFINE_ERROR(refusedLogin, "Ошибка авторизации учетной записи \"%1\".");

// Hands out a deferred per login or add that the test completes or fails,
// or refuses at once with a check error.
class CScriptedAccounts : public CPlugin, public virtual IAccountsPlugin
{
public:
    using CPlugin::CPlugin;

    Ptr<defer::defer_base> login(
        QString const& a_uin, IProtocol* a_protocol, QString const& a_password, AccountSettings const&) override
    {
        // Recorded before next() can throw, so a refused attempt is in the list as well: one
        // refusal and one accepted retry make two logins.
        logins.append({ a_uin, a_password });
        protocols.append(a_protocol);
        return next();
    }
    void autoLogin(QString const&, QString const&) override { }
    void readProfileAhead(QString const& a_uin, IProtocol*) override { readAheads.append(a_uin); }
    Ptr<defer::defer_base> appendAccount(Ptr<IZylAccount> const&, QString const& a_uin, IProtocol*,
        QString const& a_password, AccountSettings const&) override
    {
        appends.append({ a_uin, a_password });
        return next();
    }
    void showAccountsStatusSubMenu(QAction*) override { }
    QString lastCreatedAccountUin() const override { return lastCreated; }
    // Tells a refused password from other failures by the kind of error: refusedLogin gives true,
    // while the NoError kind used for an ordinary failure gives false.
    bool isLoginRefusal(notification::CError const& a_error) const override { return a_error == refusedLogin; }
    QList<Profile> profiles() override { return {}; }

    QList<QPair<QString, QString>> logins;
    QList<QPair<QString, QString>> appends;
    QStringList readAheads;
    QList<IProtocol*> protocols;
    // The deferred of the latest attempt only; a further login or add replaces it. A test must
    // finish it before starting the next request if it cares about the outcome of the first.
    Ptr<defer::defer_base> pending;
    QString lastCreated;
    bool refuse = false;

private:
    Ptr<defer::defer_base> next()
    {
        // The throw comes before pending is assigned, so a refused call leaves the previous
        // deferred, or null, in place. The exception is thrown by pointer and whoever catches it
        // has to release it.
        if (refuse)
            throw new CCheckException(QStringLiteral("refused"));
        pending = _new_ptr(new defer::defer_base);
        return pending;
    }
};

class CLoginProtocol : public CNullProtocol
{
public:
    // Has to equal the protocol id the tests save and pass to the screen, since protocolBySign()
    // compares against it and returns null for anything else.
    QString signature() const override { return QStringLiteral("fake"); }
};

class CLoginManager : public CNullPluginManager
{
public:
    using CNullPluginManager::CNullPluginManager;
    Ptr<IPlugin> _plugin(QString const& a_name) const override
    {
        // Only the accounts plug-in can be looked up by name; other names give a null pointer.
        return a_name == NPluginNames::accounts ? Ptr<IPlugin>(accountsPlugin) : Ptr<IPlugin>();
    }
    Ptr<IAccountsPlugin> accounts() override { return accountsPlugin; }
    Ptr<ISettingsPlugin> settings() override { return settingsPlugin; }
    IProtocol* protocolBySign(QString const& a_signature) override
    {
        return a_signature == protocol.signature() ? &protocol : nullptr;
    }

    Ptr<CScriptedAccounts> accountsPlugin;
    Ptr<ISettingsPlugin> settingsPlugin;
    // Held by value and handed out as a raw pointer, so the address stays valid for as long as the
    // manager lives.
    CLoginProtocol protocol;
};

class LoginPluginTest : public testing::Test
{
protected:
    LoginPluginTest()
    {
        // The core keeps only a weak link to the manager; the fixture's own pointer is what keeps
        // it alive. Settings and accounts are put in place before the plug-in is created and
        // initialised, so that it finds them from the start.
        world.core->manager = Ptr<IPluginManager>(manager);
        manager->settingsPlugin = world.settings;
        manager->accountsPlugin = _new_ptr(new CScriptedAccounts(manager));
        plugin = _new_ptr(new CLoginPlugin(manager, store));
        plugin->init();
    }
    ~LoginPluginTest() override
    {
        // Closing comes first, then the deferred deletes it may have queued are sent while the
        // world still exists. Question pop-ups are top-level widgets that would otherwise remain
        // and be found by question() in a later test.
        plugin->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<CQuestionPopup*>(widget))
                delete widget;
    }

    CScriptedAccounts& accounts() { return *manager->accountsPlugin; }
    // The next run of the program: a new plug-in over the same settings and store.
    void restart()
    {
        // The old plug-in is closed and its queued deletes are sent before the new one starts, so
        // the two never act on the same settings at once. Anything the old one held only in memory
        // is lost here.
        plugin->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        plugin = _new_ptr(new CLoginPlugin(manager, store));
        plugin->init();
    }
    void saveStartUp(QString const& a_key, QVariant const& a_value)
    {
        world.settings->setSharedSetting(a_key, a_value, NSettings::NStartUp::groupName);
    }
    QVariant startUp(QString const& a_key) const
    {
        return world.settings->sharedSetting(a_key, NSettings::NStartUp::groupName);
    }
    // The screen filled as the user would, then its request.
    void request(QString const& a_login, QString const& a_password, bool a_save = true)
    {
        CStartUpWidget* screen = plugin->startupWidget();
        screen->setDefault(a_login, a_password, a_save, false, QStringLiteral("fake"));
        // Emitting the signal directly bypasses the button, so a request gets through even while
        // the screen is disabled. The slots run within the emit, and an exception from the
        // accounts comes out of this function. Nothing here shows the screen: if it is visible
        // afterwards, the plug-in showed it.
        emit screen->accepted();
    }
    // Finds the pop-up among the top-level widgets because the plug-in gives the test no pointer
    // to it. Hidden ones are skipped, and null means no question is being asked.
    CQuestionPopup* question() const
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* popup = qobject_cast<CQuestionPopup*>(widget); popup && popup->isVisible())
                return popup;
        return nullptr;
    }

    // Declaration order matters: the manager is built from world.core, and destruction in reverse
    // order lets the plug-in go before the store, the manager and the world.
    CGuiWorld world;
    Ptr<CLoginManager> manager = _new_ptr(new CLoginManager(world.core));
    std::shared_ptr<CMemoryLoginStore> store = std::make_shared<CMemoryLoginStore>();
    Ptr<CLoginPlugin> plugin;
};

// Left to the window manager, the screen for another account came up in a
// corner under the panel.
TEST_F(LoginPluginTest, TheScreenOpensInTheMiddleOfTheWorkArea)
{
    // Drops what was centred before, so that the second take holds only what login(false) centres.
    world.gui->takeCentred();
    CStartUpWidget* const screen = plugin->startupWidget();
    // The background picture's size, which the test's folders lack.
    screen->setFixedSize(300, 200);
    plugin->login(false);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(world.gui->takeCentred(), QList<QPointer<QWidget>> { screen });
    // Up to the frame the platform adds once shown.
    QPoint const off = screen->geometry().center() - NControls::workArea().center();
    // The distance is |x| + |y|. A 300 x 200 screen at (490, 300) has its centre at (639, 399), as
    // does a 1280 x 800 area at the origin, giving 0; an offset of (12, -20) gives 32 and still
    // passes.
    EXPECT_LE(off.manhattanLength(), 40) << off.x() << "," << off.y();
}

TEST_F(LoginPluginTest, AutoLoginWithSavedLoginAndPasswordLogsInWithoutTheScreen)
{
    saveStartUp(NSettings::NStartUp::autoLogin, true);
    saveStartUp(NSettings::NStartUp::doSavePassword, true);
    saveStartUp(NSettings::NStartUp::login, QStringLiteral("1234"));
    saveStartUp(NSettings::NStartUp::protocolId, QStringLiteral("fake"));
    // The entry's login has to match the saved login, or the password is not used for it.
    store->entry = ILoginSecretStore::Entry { QStringLiteral("1234"), QStringLiteral("pw") };
    plugin->login(true);
    EXPECT_EQ(accounts().logins, (QList<QPair<QString, QString>> { { "1234", "pw" } }));
    // value(0) yields null on an empty list, so a missing login fails the check instead of reading
    // out of range.
    EXPECT_EQ(accounts().protocols.value(0), &manager->protocol);
    EXPECT_FALSE(plugin->startupWidget()->isVisible());
}

// The stored login's profile is read while the screen waits for the click;
// a screen opened for a login to type has none to read.
TEST_F(LoginPluginTest, TheScreenOfAStoredLoginReadsItsProfileAhead)
{
    saveStartUp(NSettings::NStartUp::login, QStringLiteral("1234"));
    saveStartUp(NSettings::NStartUp::protocolId, QStringLiteral("fake"));
    plugin->login(true);
    EXPECT_TRUE(plugin->startupWidget()->isVisible());
    EXPECT_EQ(accounts().readAheads, QStringList { "1234" });
    plugin->startupWidget()->hide();
    plugin->login(false);
    // Still the single entry from the first call: login(false) added none.
    EXPECT_EQ(accounts().readAheads, QStringList { "1234" });
}

// The store holds one pair, so its login is compared before its password is offered: a password
// kept for 5678 must not land in the field of 1234.
TEST_F(LoginPluginTest, SavedPasswordOfAnotherLoginIsNotOffered)
{
    saveStartUp(NSettings::NStartUp::login, QStringLiteral("1234"));
    saveStartUp(NSettings::NStartUp::doSavePassword, true);
    store->entry = ILoginSecretStore::Entry { QStringLiteral("5678"), QStringLiteral("pw") };
    plugin->login(true);
    EXPECT_EQ(plugin->startupWidget()->login(), "1234");
    EXPECT_EQ(plugin->startupWidget()->pwd(), "");
    EXPECT_TRUE(plugin->startupWidget()->isVisible());
}

TEST_F(LoginPluginTest, TwoRequestsStartOneLogin)
{
    request(QStringLiteral("1234"), QStringLiteral("pw"));
    request(QStringLiteral("1234"), QStringLiteral("pw"));
    // The first deferred is still unfinished, so the second request has to be dropped by the
    // plug-in's own guard; the disabled screen alone would not stop an emitted signal.
    EXPECT_EQ(accounts().logins.size(), 1);
    EXPECT_FALSE(plugin->startupWidget()->isEnabled());
}

TEST_F(LoginPluginTest, FailedLoginReenablesAndShowsTheScreenAndTheNextAttemptWorks)
{
    request(QStringLiteral("1234"), QStringLiteral("bad"));
    // Failing the deferred must also release the guard against a second login, otherwise the retry
    // below would be dropped and the count would stay at 1.
    accounts().pending->error(notification::CError(notification::NoError));
    CStartUpWidget* screen = plugin->startupWidget();
    EXPECT_TRUE(screen->isEnabled());
    EXPECT_TRUE(screen->isVisible());
    request(QStringLiteral("1234"), QStringLiteral("good"));
    EXPECT_EQ(accounts().logins.size(), 2);
}

// The quit hides the screen and ends the sign-on: its failure brings the
// screen no more back.
TEST_F(LoginPluginTest, ALoginTheQuitEndsLeavesTheScreenHidden)
{
    request(QStringLiteral("1234"), QStringLiteral("pw"));
    // Marked before the failure arrives, since the failure handler is where the choice between
    // showing the screen again and leaving it hidden is made.
    quitting::mark(*world.application);
    plugin->startupWidget()->hide();
    accounts().pending->error(notification::CError(notification::NoError));
    EXPECT_FALSE(plugin->startupWidget()->isVisible());
}

// A password the server did not accept is told beside the password field,
// where the user types it again, and the note goes with the typing; any
// other failure leaves the form without it.
TEST_F(LoginPluginTest, ARefusedPasswordIsToldBesideThePasswordField)
{
    CStartUpWidget* screen = plugin->startupWidget();
    // The list is taken once and the lambda refers to it, so the screen must outlive both.
    // Visibility and text are read afresh at each noteShown() call.
    QList<QGraphicsItem*> const items = screen->findChild<QGraphicsView*>()->scene()->items();
    auto const noteShown = [&items] {
        for (QGraphicsItem* const item : items)
            if (auto* const text = dynamic_cast<QGraphicsTextItem*>(item);
                text && text->isVisible() && text->toPlainText() == QStringLiteral("Сервер не принял пароль"))
                return true;
        return false;
    };
    // The field sits inside the scene through a proxy widget, so it is found by its password echo
    // mode.
    QLineEdit* password = nullptr;
    for (QGraphicsItem* const item : items)
        if (auto* const proxy = dynamic_cast<QGraphicsProxyWidget*>(item))
            if (auto* const field = qobject_cast<QLineEdit*>(proxy->widget());
                field && field->echoMode() == QLineEdit::Password)
                password = field;
    ASSERT_TRUE(password);
    request(QStringLiteral("1234"), QStringLiteral("bad"));
    accounts().pending->error(notification::CError(refusedLogin, QStringLiteral("1234")));
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(screen->isEnabled());
    EXPECT_TRUE(noteShown());
    // Typed as real key events, because the note is to go when the user edits the field.
    QTest::keyClicks(password, QStringLiteral("x"));
    EXPECT_FALSE(noteShown());

    request(QStringLiteral("1234"), QStringLiteral("good"));
    accounts().pending->error(notification::CError(notification::NoError));
    EXPECT_TRUE(screen->isVisible());
    EXPECT_FALSE(noteShown());
}

TEST_F(LoginPluginTest, CheckErrorAtTheStartReleasesTheGuardAndPassesOn)
{
    accounts().refuse = true;
    bool passedOn = false;
    // The refusal is thrown in next() and travels through the plug-in's slot and the emit back to
    // here, all in one call stack.
    try {
        request(QStringLiteral("1234"), QStringLiteral("pw"));
    } catch (ICheckException* a_error) {
        passedOn = true;
        a_error->Delete();
    }
    EXPECT_TRUE(passedOn);
    EXPECT_TRUE(plugin->startupWidget()->isEnabled());
    accounts().refuse = false;
    request(QStringLiteral("1234"), QStringLiteral("pw"));
    // Two, because the refused attempt was recorded before it threw. The second entry shows that
    // the guard was released on the way out of the exception.
    EXPECT_EQ(accounts().logins.size(), 2);
    EXPECT_TRUE(accounts().pending);
}

TEST_F(LoginPluginTest, SuccessClosesTheScreenSavesTheSettingsAndOffersAnotherForANewProfile)
{
    request(QStringLiteral("1234"), QStringLiteral("pw"));
    // Set before done(), whose handlers run at once and need to see the new profile by then.
    accounts().lastCreated = QStringLiteral("1234");
    accounts().pending->done();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(startUp(NSettings::NStartUp::login), QVariant(QStringLiteral("1234")));
    // The password belongs in the store alone; the setting is left as an empty string.
    EXPECT_EQ(startUp(NSettings::NStartUp::password), QVariant(QString()));
    EXPECT_EQ(startUp(NSettings::NStartUp::protocolId), QVariant(QStringLiteral("fake")));
    ASSERT_TRUE(store->entry);
    EXPECT_EQ(store->entry->password, "pw");

    CQuestionPopup* popup = question();
    ASSERT_TRUE(popup);
    // The same words as for an account added to a profile.
    EXPECT_EQ(popup->questionText(), "Добавлена учетная запись 1234.\nДобавить еще одну?");
    popup->getButton(QMessageBox::Yes)->click();
    // Asked for again after the deferred deletes, as a pointer to the earlier screen may no longer
    // be valid.
    CStartUpWidget* screen = plugin->startupWidget();
    EXPECT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->login(), "");
    EXPECT_EQ(screen->pwd(), "");
}

TEST_F(LoginPluginTest, WithoutSavePasswordNothingOfThePasswordIsKept)
{
    // Starts from a program that was saving, with an old password kept, so that clearing the tick
    // has something to remove.
    saveStartUp(NSettings::NStartUp::doSavePassword, true);
    store->entry = ILoginSecretStore::Entry { QStringLiteral("1234"), QStringLiteral("old") };
    request(QStringLiteral("1234"), QStringLiteral("pw"), false);
    accounts().pending->done();
    EXPECT_EQ(startUp(NSettings::NStartUp::password), QVariant(QString()));
    EXPECT_FALSE(store->entry);
}

// The credential service is a heavy library set: a user who never saves a
// password never has it loaded.
TEST_F(LoginPluginTest, NeverSavingAPasswordNeverAsksTheStore)
{
    saveStartUp(NSettings::NStartUp::login, QStringLiteral("1234"));
    plugin->login(true);
    request(QStringLiteral("1234"), QStringLiteral("pw"), false);
    accounts().pending->done();
    // Counts reads, writes and removals together, so opening the screen for a stored login must
    // not even look for a password.
    EXPECT_EQ(store->calls, 0);
}

TEST_F(LoginPluginTest, AFailedRemovalIsTriedAgainAtTheNextLogin)
{
    // The first pass retries with the same plug-in, the second with a new one. The second can
    // succeed only if the need for a removal can be told from the settings, as the plug-in's
    // memory is gone.
    for (bool const nextRun : { false, true }) {
        SCOPED_TRACE(nextRun ? "in the next run" : "in the same run");
        saveStartUp(NSettings::NStartUp::doSavePassword, true);
        store->entry = ILoginSecretStore::Entry { QStringLiteral("1234"), QStringLiteral("old") };
        store->unreachable = true;
        request(QStringLiteral("1234"), QStringLiteral("pw"), false);
        accounts().pending->done();
        // The removal was answered with Unreachable and the old pair is still kept; without this
        // the final check would prove nothing.
        ASSERT_TRUE(store->entry);
        store->unreachable = false;
        if (nextRun)
            restart();
        request(QStringLiteral("1234"), QStringLiteral("pw"), false);
        accounts().pending->done();
        EXPECT_FALSE(store->entry);
    }
}

// The password pop-up turns saving off where the store is out of its reach.
TEST_F(LoginPluginTest, APasswordKeptBeforeSavingWasTurnedOffElsewhereLeavesAtTheNextLogin)
{
    saveStartUp(NSettings::NStartUp::login, QStringLiteral("1234"));
    request(QStringLiteral("1234"), QStringLiteral("pw"));
    accounts().pending->done();
    ASSERT_TRUE(store->entry);
    // Written straight to the settings, so the plug-in gets no chance to remove the stored
    // password at this moment.
    saveStartUp(NSettings::NStartUp::doSavePassword, false);
    restart();
    plugin->login(true);
    EXPECT_EQ(plugin->startupWidget()->pwd(), "") << "a password not to be kept is not offered";
    request(QStringLiteral("1234"), QStringLiteral("typed"), false);
    accounts().pending->done();
    EXPECT_FALSE(store->entry);
    // Taken after the removal, so that the login of the following run can be shown to add no call
    // at all.
    int const calls = store->calls;
    restart();
    request(QStringLiteral("1234"), QStringLiteral("typed"), false);
    accounts().pending->done();
    EXPECT_EQ(store->calls, calls) << "once removed, the store is not asked again";
}

TEST_F(LoginPluginTest, LegacyBase64PasswordFillsTheFieldAndMovesIntoTheStore)
{
    // Cyrillic letters take two bytes each in UTF-8, so decoding the bytes as Latin-1 would show;
    // the last two characters would reveal any markup escaping on the way.
    QString const password = QStringLiteral("пароль<&");
    saveStartUp(NSettings::NStartUp::login, QStringLiteral("1234"));
    saveStartUp(NSettings::NStartUp::password, QString::fromLatin1(password.toUtf8().toBase64()));
    plugin->login(true);
    EXPECT_EQ(plugin->startupWidget()->pwd(), password);
    // The old setting is emptied as soon as the screen has opened, without waiting for a login to
    // succeed.
    EXPECT_EQ(startUp(NSettings::NStartUp::password), QVariant(QString()));
    ASSERT_TRUE(store->entry);
    EXPECT_EQ(store->entry->password, password);
    EXPECT_EQ(store->entry->login, "1234");
}

TEST_F(LoginPluginTest, ClosingTheScreenDuringAnAddCrashesNothing)
{
    // With an active account present, a request becomes an appendAccount() call instead of a
    // login().
    world.accounts->active = _new_ptr(new CFakeZylAccount);
    request(QStringLiteral("5678"), QStringLiteral("pw"));
    ASSERT_EQ(accounts().appends.size(), 1);
    plugin->startupWidget()->close();
    // Carries out any deletion that closing the screen queued, so that done() below runs its
    // handlers without the old screen to lean on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    accounts().pending->done();
    CQuestionPopup* popup = question();
    ASSERT_TRUE(popup);
    // lastCreated is empty in this test, so the number in the question comes from the request
    // itself.
    EXPECT_EQ(popup->questionText(), "Добавлена учетная запись 5678.\nДобавить еще одну?");
}

// "Запомнить" on the screen that adds an account is the program's one
// switch: an account added with it ticked has its password kept with the
// others', one added with it cleared has every password forgotten. The
// profile's default login stays the first account's, and so does the
// password kept for it.
TEST_F(LoginPluginTest, TheSwitchOfTheAddScreenIsTheProgramsOwn)
{
    for (bool const save : { true, false }) {
        SCOPED_TRACE(save ? "ticked" : "cleared");
        // Set to the opposite of what the screen will say, so that the expected value afterwards
        // can only come from the request.
        saveStartUp(NSettings::NStartUp::doSavePassword, !save);
        saveStartUp(NSettings::NStartUp::login, QStringLiteral("1234"));
        store->entry = ILoginSecretStore::Entry { QStringLiteral("1234"), QStringLiteral("first") };
        world.accounts->active = _new_ptr(new CFakeZylAccount);
        request(QStringLiteral("user@mail.ru"), QStringLiteral("pw"), save);
        accounts().pending->done();
        EXPECT_EQ(startUp(NSettings::NStartUp::doSavePassword), QVariant(save));
        EXPECT_EQ(startUp(NSettings::NStartUp::login), QVariant(QStringLiteral("1234")));
        if (save) {
            ASSERT_TRUE(store->entry);
            // The store has a single slot and it belongs to the default login 1234; writing the
            // added account's password there would replace "first" with "pw".
            EXPECT_EQ(store->entry->password, "first");
        } else {
            EXPECT_FALSE(store->entry);
        }
        // Removes the question of this pass, so the next one does not start with it still open.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<CQuestionPopup*>(widget))
                delete widget;
    }
}

TEST_F(LoginPluginTest, NoLogRecordHoldsTheLoginOrProxyPassword)
{
    // Throws away records from the set-up, so only those of this login are examined.
    logRecords().take();
    plugin->startupWidget()->m_accountSettings.insert(
        NZylNetwork::accountProxyPass, Setting { QStringLiteral("pr0xy-pw"), true });
    request(QStringLiteral("1234"), QStringLiteral("s3cret-pw"));
    accounts().pending->done();
    std::vector<CRecordingSink::Record> const records = logRecords().take();
    // Without any record the loop below would pass while checking nothing.
    EXPECT_FALSE(records.empty());
    for (CRecordingSink::Record const& record : records) {
        EXPECT_EQ(record.message.find(L"s3cret-pw"), std::wstring::npos) << record.message;
        EXPECT_EQ(record.message.find(L"pr0xy-pw"), std::wstring::npos) << record.message;
    }
}

} // namespace
