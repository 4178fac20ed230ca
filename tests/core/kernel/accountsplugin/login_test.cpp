// Logins into new and existing profiles, their refusals, and adding an
// account to a logged-in Zyl account.
#include "accountcontroller.h"
#include "fakes/login_world.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"
#include "support/test_application.h"
#include <weftline/defer/defer_callbacks.h>
#include <weftline/logger/levels.h>
#include <weftline/reference/weak.h>
#include <weftline/sequence/check_exception.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/protocolproperties.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// The check error's message; empty when the call threw none.
QString loginRefusal(std::function<void()> const& a_call)
{
    // Catches just the check exception, so an exception of another type goes on to the test and
    // fails it there.
    try {
        a_call();
    } catch (ICheckException* a_error) {
        // The exception comes as a pointer that ends with Delete(), so its message is copied out
        // first; reading a_error after that call would touch a released object.
        QString const message = a_error->message();
        a_error->Delete();
        return message;
    }
    // An exception with an empty message would look the same as no exception, so a caller that
    // tests isEmpty() relies on refusals having a text.
    return QString();
}

// The message of the login's error once it settled; empty when it succeeded
// or did not settle.
QString loginError(Ptr<defer::defer_base> const& a_result)
{
    // The errback holds its own share of the string: a login that settles after the wait has given
    // up still writes to live memory, not to a local of a function that has returned.
    auto const message = std::make_shared<QString>();
    a_result->addErrback(defer::callback::_callback<notification::CError>(
        [message](notification::CError const& a_error) { *message = a_error.message(); }));
    // Success ends the wait too, so a login that unexpectedly succeeds gives an empty message
    // without waiting for the timeout.
    eventWait::until([&] { return a_result->m_success || a_result->m_error; });
    return *message;
}

// Compares the whole line, so a line with anything added counts as absent. The tests use one text
// both ways, expected for a profile found and not expected for a new one, so a reworded log line
// fails the first of them.
bool loginLogged(std::vector<std::wstring> const& a_lines, std::wstring const& a_line)
{
    return std::find(a_lines.begin(), a_lines.end(), a_line) != a_lines.end();
}

// Counts what the account manager holds. Tests of a failed login wait for this to reach 0, as the
// Zyl account may still be there when the result settles.
int zylAccountCount(LoginWorld& a_world)
{
    return a_world.core->accountManager()->zylAccounts()->count();
}

// Shares the protocol, the settings and the check of a successful sign-on between the login tests.
// A test starts a login, which stays pending, then answers its connection with signOn() or
// refuseSignOn(), and waits for the result with settles(); tests of an existing profile first
// create one, close the plugins and restart.
class LoginFlowTest : public LoginTest
{
protected:
    // Asks world() at each call instead of keeping the pointer, since several tests call restart()
    // between two logins.
    IProtocol* fake() { return world().protocol(QStringLiteral("fake://")); }
    // A single setting, "k" with the value "v". Tests look for it on the account afterwards to see
    // that the login's settings reached it.
    AccountSettings settings() { return { { QStringLiteral("k"), Setting { QStringLiteral("v"), false } } }; }

    // Signs the login on; the active Zyl account once it succeeded, when it
    // is "profile1" holding 1234 of "fake", else null.
    Ptr<IZylAccount> signedOnProfile(Ptr<defer::defer_base> const& a_result)
    {
        // The order matters: the connection is answered first, then the result is waited for, and
        // only a settled result is asked for success. The login must have been started before this
        // call.
        if (!signOn() || !settles(a_result) || !a_result->m_success)
            return nullptr;
        Ptr<IZylAccount> const zylAccount = world().activeZylAccount();
        // The profile is checked by the account 1234 without a dash, though most callers created
        // it as "12-34": the dash is not part of the stored uin.
        bool const expected = zylAccount && zylAccount->id() == QStringLiteral("profile1")
            && zylAccount->account(AccountBuddy { AccountUin("1234"), "fake" });
        return expected ? zylAccount : nullptr;
    }
};

TEST_F(LoginFlowTest, ANewProfileIsKeptWhenItsFirstAttemptSucceeds)
{
    // The uin is typed with a dash here. lastCreatedAccountUin() gives it back as typed, while the
    // account itself is found as 1234.
    Ptr<defer::defer_base> const result = world().accounts->login(QStringLiteral("12-34"), fake(), "pw", settings());
    EXPECT_FALSE(result->m_success || result->m_error);
    EXPECT_EQ(world().accounts->lastCreatedAccountUin(), QStringLiteral("12-34"));
    // Drops what was logged up to here, so the check at the end sees only the records made from
    // the sign-on onwards.
    logRecords().take();
    Ptr<IZylAccount> const zylAccount = signedOnProfile(result);
    ASSERT_TRUE(zylAccount);
    EXPECT_TRUE(world().accounts->zylAccountController(zylAccount));
    std::vector<std::wstring> const infos = logRecords().take(mlog::LL_INFO);
    EXPECT_FALSE(loginLogged(infos, L"Загрузка локального контакт листа")) << "a new profile reads no file";
}

TEST_F(LoginFlowTest, ANewProfileLeavesNothingWhenItsFirstAttemptFails)
{
    Ptr<defer::defer_base> const result = world().accounts->login(QStringLiteral("12-34"), fake(), "pw", settings());
    // Empties the warnings before the refusal, so the count below is of those that the refusal
    // itself caused.
    world().gui->takeWarnings();
    ASSERT_TRUE(refuseSignOn());
    ASSERT_TRUE(settles(result));
    EXPECT_TRUE(result->m_error);
    EXPECT_TRUE(waitFor([&] { return zylAccountCount(world()) == 0; }));
    // Lets posted events run before the warnings are counted; a warning still in the queue would
    // otherwise be missed and the zero would prove nothing.
    processPostedEvents();
    // The login's caller tells why, from the result's error: a refused
    // password at the form's field, as for a profile found.
    EXPECT_EQ(world().gui->takeWarnings().size(), 0u);
    EXPECT_FALSE(QFileInfo::exists(profilePath(QStringLiteral("profile1"))));

    // The next new profile gets the id "profile1" again, which shows that the failed attempt does
    // not keep the name taken.
    loginNewProfile(QStringLiteral("56"));
    ASSERT_TRUE(world().activeZylAccount());
    EXPECT_EQ(world().activeZylAccount()->id(), QStringLiteral("profile1"));
}

TEST_F(LoginFlowTest, AnExistingProfileLoadsItsFilesAndConnectsAfterTheInvisibleAttempt)
{
    loginNewProfile(QStringLiteral("12-34"), QStringLiteral("pw"), settings());
    // Closing is asynchronous and has to complete before the restart, as the second login depends
    // on the files that the first run left.
    sequence::deferred_result<void> const closed = world().plugins().close();
    ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));
    restart();
    // Requests and log records of the first run are dropped, so the counts and searches below
    // concern the second login alone.
    world().gui->takeRequests();
    logRecords().take();

    Ptr<defer::defer_base> const result = world().accounts->login(QStringLiteral("1234"), fake(), "pw2", settings());
    ASSERT_TRUE(filesRead());
    std::vector<std::wstring> const infos = logRecords().take(mlog::LL_INFO);
    EXPECT_TRUE(loginLogged(infos, L"Загрузка локального контакт листа"));
    // rfind with position 0 can match only at the start of the line, so a line that has the phrase
    // further on is not counted. The rest of the line may differ; the number of such lines has to
    // be exactly 5.
    EXPECT_EQ(std::count_if(infos.begin(), infos.end(),
                  [](std::wstring const& a_line) { return a_line.rfind(L"Загрузить локально свойства ", 0) == 0; }),
        5);
    // Looked up by id, because the login has not been signed on yet and activeZylAccount() is
    // checked only after it succeeds.
    Ptr<IZylAccount> const zylAccount = world().core->accountManager()->findZylAccountById("profile1");
    ASSERT_TRUE(zylAccount);
    Ptr<IAccount> const account = zylAccount->account(AccountBuddy { AccountUin("1234"), "fake" });
    ASSERT_TRUE(account);
    EXPECT_FALSE(account->settingsHash().value("k").local);
    EXPECT_EQ(account->setting("k"), QVariant("v"));
    EXPECT_TRUE(account->isEnabled());
    ASSERT_TRUE(signOn());
    // The fake connection records its calls. Some setStatus must carry Invisible as its first
    // argument; value(0) keeps a call without arguments from reading past the list.
    QList<FakeCall> const calls = world().lastConnection()->calls();
    EXPECT_TRUE(std::any_of(calls.begin(), calls.end(), [](FakeCall const& a_call) {
        return a_call.operation == "setStatus" && a_call.arguments.value(0).toInt() == ContactStatus::Invisible;
    }));
    ASSERT_TRUE(settles(result));
    EXPECT_TRUE(result->m_success);
    EXPECT_EQ(world().activeZylAccount(), zylAccount);
    EXPECT_TRUE(zylAccount->targetStatus().isConnected()) << "the Zyl account connects";
    processPostedEvents();
    std::vector<CRecordingGuiCore::Request> const requests = world().gui->takeRequests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](CRecordingGuiCore::Request const& a_request) {
        return a_request.operation == "contactListStartSync" && a_request.text == "Идет синхронизация с сервером ZYL";
    }));
}

// A list damaged past its accounts still names the profile: the login
// opens it with the account alone, once the damaged file is copied aside.
// Nesting past the depth bound, also behind a NUL, is damaged as a cut is.
TEST_F(LoginFlowTest, AProfileWhoseListIsDamagedOpensWithTheAccountAlone)
{
    loginNewProfile(QStringLiteral("12-34"), QStringLiteral("pw"), settings());
    sequence::deferred_result<void> const closed = world().plugins().close();
    ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));
    QString const list = profilePath(QStringLiteral("profile1")) + QStringLiteral("cl.xml");
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray const whole = file.readAll();
    file.close();
    // The cut falls just after the closing tag, which is 11 characters long. Were the tag missing,
    // indexOf would give -1 and the cut would be 10, which the check against 20 stops.
    int const cut = whole.indexOf("</accounts>") + int(qstrlen("</accounts>"));
    ASSERT_GT(cut, 20);
    // 300000 opening tags of 3 bytes, 900000 bytes in all, with none of them closed.
    QByteArray const deep = QByteArray("<a>").repeated(300000);
    struct Case
    {
        char const* name;
        // Appended to the intact part of the list. The case with a NUL gives its length, 11,
        // explicitly: a line break, a space, the 8 characters of the tag and the NUL; without it
        // the array would end before the NUL.
        QByteArray damage;
    } const cases[] = {
        { "cut", "\n <groups><gro" },
        { "nested too deep", "\n <groups>" + deep },
        { "a NUL before deep nesting", QByteArray("\n <groups>\0", 11) + deep },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        QDir folder(profilePath(QStringLiteral("profile1")));
        // Removes the copies kept by the case before, so that exactly one copy below means that
        // this case made it.
        for (QString const& kept : folder.entryList({ QStringLiteral("cl.xml.damaged-*") }, QDir::Files))
            ASSERT_TRUE(folder.remove(kept));
        // Built from the bytes read before the loop, not from the file as it is now, so damage
        // does not add up from case to case.
        QByteArray const damaged = whole.left(cut) + c.damage;
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damaged);
        file.close();
        world().gui->takeWarnings();

        Ptr<defer::defer_base> const result
            = world().accounts->login(QStringLiteral("1234"), fake(), "pw2", settings());
        EXPECT_TRUE(signedOnProfile(result)) << "the profile opens with the account";
        QStringList const kept = folder.entryList({ QStringLiteral("cl.xml.damaged-*") }, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        QFile copy(folder.filePath(kept.first()));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        // Compared inside EXPECT_TRUE so that a mismatch does not print two arrays of up to about
        // 900000 bytes.
        EXPECT_TRUE(copy.readAll() == damaged);
        processPostedEvents();
        EXPECT_EQ(world().gui->takeWarnings().size(), 1u) << "the user is told";
        // The next round restarts, so this one has to be closed completely first, as before the
        // loop.
        sequence::deferred_result<void> const done = world().plugins().close();
        ASSERT_TRUE(waitFor([&] { return done.is_complited(); }));
    }
}

TEST_F(LoginFlowTest, AFailedLoginIntoAnExistingProfileKeepsNothingOfIt)
{
    loginNewProfile(QStringLiteral("12-34"));
    sequence::deferred_result<void> const closed = world().plugins().close();
    ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));
    restart();

    Ptr<defer::defer_base> const refused = world().accounts->login(QStringLiteral("1234"), fake(), "wrong", {});
    ASSERT_TRUE(filesRead());
    weak_link<IZylAccount> failedZylAccount;
    weak_link<IAccount> failedAccount;
    std::weak_ptr<NAccountsPlugins::CZylAccountController> failedController;
    {
        Ptr<IZylAccount> const opened = world().core->accountManager()->findZylAccountById("profile1");
        ASSERT_TRUE(opened);
        failedZylAccount = opened;
        failedAccount = opened->account(AccountBuddy { AccountUin("1234"), "fake" });
        failedController = world().accounts->zylAccountController(opened);
        ASSERT_FALSE(failedController.expired());
    }
    // The form takes the failure as its cue to offer the login again.
    auto const openAtTheFailure = std::make_shared<int>(-1);
    LoginWorld& running = world();
    refused->addErrback(defer::callback::_callback<void>(
        [openAtTheFailure, &running] { *openAtTheFailure = zylAccountCount(running); }));
    ASSERT_TRUE(refuseSignOn());
    ASSERT_TRUE(settles(refused));
    EXPECT_TRUE(refused->m_error);
    EXPECT_EQ(*openAtTheFailure, 0) << "the profile is closed when the failure is told";

    // The next login opens the profile anew (and so takes the secret
    // store's cache of one profile off the failed one).
    Ptr<defer::defer_base> const accepted = world().accounts->login(QStringLiteral("1234"), fake(), "pw", {});
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(settles(accepted));
    EXPECT_TRUE(accepted->m_success);
    EXPECT_TRUE(waitFor([&] {
        processPostedEvents();
        return !*failedZylAccount && !*failedAccount;
    })) << "the failed login's Zyl account and account are let go";
    EXPECT_TRUE(failedController.expired()) << "and its controller, whose save would write over the next session's";
}

// Whatever the server's reason, a refused sign-on into a profile found is
// told once, with the profile closed by then, and the next login opens it.
TEST_F(LoginFlowTest, EveryRefusalOfAFoundProfileIsToldOnceWithTheProfileClosed)
{
    loginNewProfile(QStringLiteral("1234"));
    sequence::deferred_result<void> const closed = world().plugins().close();
    ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));
    using namespace NZylNetwork::NErrors;
    for (int const code : { InvalidLogin, InvalidPassword, NetworkError, ConnectionLost, ProxyAuthentication,
             UnknownError, OperationRejected }) {
        SCOPED_TRACE(code);
        restart();
        Ptr<defer::defer_base> const refused = world().accounts->login(QStringLiteral("1234"), fake(), "pw", {});
        ASSERT_TRUE(filesRead());
        auto const told = std::make_shared<std::vector<int>>();
        LoginWorld& running = world();
        refused->addErrback(
            defer::callback::_callback<void>([told, &running] { told->push_back(zylAccountCount(running)); }));
        ASSERT_TRUE(refuseSignOn(code));
        ASSERT_TRUE(settles(refused));
        EXPECT_TRUE(refused->m_error);
        processPostedEvents();
        EXPECT_EQ(*told, std::vector<int> { 0 }) << "told once, the profile closed";

        Ptr<defer::defer_base> const accepted = world().accounts->login(QStringLiteral("1234"), fake(), "pw", {});
        ASSERT_TRUE(signOn());
        ASSERT_TRUE(settles(accepted));
        EXPECT_TRUE(accepted->m_success);
        sequence::deferred_result<void> const done = world().plugins().close();
        ASSERT_TRUE(waitFor([&] { return done.is_complited(); }));
    }
}

// In the turns between a refusal and its telling, while the profile
// closes: a quit still ends, and a login of another profile opens it.
TEST_F(LoginFlowTest, WhileARefusedProfileClosesAQuitEndsAndAnotherProfileOpens)
{
    loginNewProfile(QStringLiteral("1234"));
    loginNewProfile(QStringLiteral("5678"));
    sequence::deferred_result<void> const closed = world().plugins().close();
    ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));
    for (bool const quit : { true, false }) {
        SCOPED_TRACE(quit);
        restart();
        Ptr<defer::defer_base> const refused = world().accounts->login(QStringLiteral("1234"), fake(), "pw", {});
        ASSERT_TRUE(filesRead());
        ASSERT_TRUE(refuseSignOn());
        ASSERT_FALSE(refused->m_error) << "told some turns later";
        if (quit) {
            sequence::deferred_result<void> const done = world().plugins().close();
            EXPECT_TRUE(waitFor([&] { return done.is_complited(); }));
            continue;
        }
        Ptr<defer::defer_base> const other = world().accounts->login(QStringLiteral("5678"), fake(), "pw", {});
        ASSERT_TRUE(signOn());
        ASSERT_TRUE(settles(other));
        EXPECT_TRUE(other->m_success);
        ASSERT_TRUE(world().activeZylAccount());
        EXPECT_EQ(world().activeZylAccount()->account(AccountBuddy { AccountUin("5678"), "fake" }) != nullptr, true);
        EXPECT_TRUE(waitFor([&] { return zylAccountCount(world()) == 1; }));
        sequence::deferred_result<void> const done = world().plugins().close();
        ASSERT_TRUE(waitFor([&] { return done.is_complited(); }));
    }
}

// A profile's server that leaves its picture requests unanswered, closed
// with many of them waiting: the next profile's contacts still get their
// pictures asked.
TEST_F(LoginFlowTest, PictureRequestsLeftByAClosedProfileHoldBackNoOtherProfile)
{
    auto const listWithKeys = [](IFakeConnectionControl& a_connection, int a_count) {
        for (int index = 0; index < a_count; ++index)
            a_connection.account()->onContactAdded(QString::number(500 + index), QVariant(), {}, 0);
        a_connection.account()->onContactListLoaded();
        for (int index = 0; index < a_count; ++index) {
            a_connection.account()->onContactUpdated(
                QString::number(500 + index), { { PROPERTIES::IconHash, QStringLiteral("k") } }, 0);
        }
    };
    auto const pictureRequests = [](IFakeConnectionControl const& a_connection) {
        QList<FakeCall> const calls = a_connection.calls();
        return std::count_if(
            calls.begin(), calls.end(), [](FakeCall const& a_call) { return a_call.operation == "requestAvatar"; });
    };
    {
        Ptr<IZylAccount> const first = loginNewProfile(QStringLiteral("1"));
        ASSERT_TRUE(first);
        IFakeConnectionControl* const silent = world().lastConnection();
        silent->script(QStringLiteral("requestAvatar"), { FakeAnswer::Never, 0 });
        listWithKeys(*silent, 200);
        ASSERT_TRUE(waitFor([&] { return pictureRequests(*silent) == 1; }));
        Ptr<defer::defer_base> const removed = first->remove();
        ASSERT_TRUE(waitFor([&] { return silent->completeNetwork(); })) << "the sign-off";
        ASSERT_TRUE(settles(removed));
        ASSERT_TRUE(waitFor([&] { return zylAccountCount(world()) == 0; }));
    }
    Ptr<IZylAccount> const second = loginNewProfile(QStringLiteral("2"));
    ASSERT_TRUE(second);
    IFakeConnectionControl* const answering = world().lastConnection();
    listWithKeys(*answering, 3);
    EXPECT_TRUE(waitFor([&] { return pictureRequests(*answering) == 3; })) << "asked: " << pictureRequests(*answering);
}

TEST_F(LoginFlowTest, RefusedLoginsSayWhyAndLeaveNoZylAccount)
{
    writeProfileFile(QStringLiteral("other"), QStringLiteral("cl.xml"),
        plainProfileList(QStringLiteral("Чужой"), { plainProfileAccount("77", "fakemail://") }));
    LoginWorld& running = world();
    // Each call is kept as a function and runs only inside loginRefusal(), which catches what it
    // throws. These refusals come at once, as exceptions, and not through a login's result.
    struct Case
    {
        char const* name;
        std::function<void()> call;
        QString message;
    } const cases[] = {
        { "no protocol", [&] { running.accounts->login("1", nullptr, "pw", {}); }, "Протокол не указан" },
        { "not a uin", [&] { running.accounts->login("abc", fake(), "pw", {}); },
            "\"abc\" не может быть именем в протоколе fake" },
        { "auto login of nobody", [&] { running.accounts->autoLogin("5", "fake"); },
            "Автологин для учетной записи \"5\" невозможен" },
        { "auto login without the account", [&] { running.accounts->autoLogin("77", "fake"); },
            "Автологин для учетной записи \"77\" невозможен" },
    };
    for (Case const& c : cases) {
        EXPECT_EQ(loginRefusal(c.call), c.message) << c.name;
        EXPECT_TRUE(waitFor([&] { return zylAccountCount(running) == 0; })) << c.name;
        EXPECT_TRUE(running.accounts->allZylAccountControllers().isEmpty()) << c.name;
    }
    // The profile's accounts are known once its files are read: the login's
    // result tells that it lacks this one.
    EXPECT_EQ(loginError(running.accounts->login("77", fake(), "pw", {})), "Учетная запись не найдена в профиле");
    EXPECT_TRUE(waitFor([&] { return zylAccountCount(running) == 0; }));
    EXPECT_TRUE(running.accounts->allZylAccountControllers().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(profilePath(QStringLiteral("other")) + "cl.xml")) << "the profile stays";
}

TEST_F(LoginFlowTest, AProfileInUseIsNotOpenedTwice)
{
    loginNewProfile(QStringLiteral("12-34"));
    sequence::deferred_result<void> const closed = world().plugins().close();
    ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));
    restart();
    world().accounts->autoLogin(QStringLiteral("1234"), QStringLiteral("fake"));
    // Checked right after autoLogin() with no sign-on: the profile is active before its account
    // connects, which is enough for it to be in use.
    Ptr<IZylAccount> const running = world().activeZylAccount();
    ASSERT_TRUE(running);
    // Only the presence of a refusal is checked, not its text. The lines after it check that
    // neither attempt added a Zyl account or replaced the running one.
    EXPECT_FALSE(loginRefusal([&] { world().accounts->login("1234", fake(), "pw", {}); }).isEmpty());
    EXPECT_FALSE(loginRefusal([&] { world().accounts->autoLogin("1234", "fake"); }).isEmpty());
    EXPECT_EQ(zylAccountCount(world()), 1);
    EXPECT_EQ(world().activeZylAccount(), running);
    EXPECT_TRUE(world().accounts->zylAccountController(running));
}

TEST_F(LoginFlowTest, AppendedAccountsStayOnlyWhenTheyConnect)
{
    Ptr<IZylAccount> const zylAccount = loginNewProfile(QStringLiteral("1"));
    ASSERT_TRUE(zylAccount);
    // A uin that the Zyl account already has is refused with an exception, before there is any
    // result to wait for.
    EXPECT_EQ(loginRefusal([&] { world().accounts->appendAccount(zylAccount, "1", fake(), "pw", {}); }),
        QStringLiteral("Аккаунт \"1\" уже существует"));

    Ptr<defer::defer_base> const refused = world().accounts->appendAccount(zylAccount, "2", fake(), "pw", {});
    ASSERT_TRUE(refuseSignOn());
    ASSERT_TRUE(settles(refused));
    // The account is gone only some time after its result has settled, hence the wait instead of a
    // direct check.
    EXPECT_TRUE(waitFor([&] { return !zylAccount->account(AccountBuddy { AccountUin("2"), "fake" }); }));

    // The login form's settings (its server and port) go with it, as with a first account.
    Ptr<defer::defer_base> const accepted = world().accounts->appendAccount(zylAccount, "3", fake(), "pw", settings());
    ASSERT_TRUE(signOn());
    ASSERT_TRUE(settles(accepted));
    EXPECT_TRUE(accepted->m_success);
    Ptr<IAccount> const appended = zylAccount->account(AccountBuddy { AccountUin("3"), "fake" });
    ASSERT_TRUE(appended);
    // Read from the appended account itself, so settings that got lost on the way to it would show
    // here.
    EXPECT_EQ(appended->setting("k"), QVariant("v"));
}

TEST_F(LoginFlowTest, NoPasswordReachesTheLog)
{
    // The same password goes through a new profile, an added account and a login after a restart,
    // so the search at the end covers these three paths.
    QString const secret = QStringLiteral("тайна-42");
    Ptr<IZylAccount> const created = loginNewProfile(QStringLiteral("12-34"), secret);
    ASSERT_TRUE(created);
    Ptr<defer::defer_base> const appended = world().accounts->appendAccount(created, "9", fake(), secret, {});
    // The outcomes are not asserted, as this test is about what gets logged on the way and not
    // about the added account.
    signOn();
    settles(appended);
    sequence::deferred_result<void> const closed = world().plugins().close();
    ASSERT_TRUE(waitFor([&] { return closed.is_complited(); }));
    restart();
    Ptr<defer::defer_base> const result = world().accounts->login("1234", fake(), secret, {});
    // The profile holds two accounts now, and the connection made last is
    // not always the login's: every sign-on of the two is answered.
    ASSERT_TRUE(waitFor([&] {
        // qobject_cast needs a QObject to start from, so the plugin is first cast to one with
        // dynamic_cast and then asked for the control interface.
        auto* const control = qobject_cast<IFakeProtocolControl*>(dynamic_cast<QObject*>(fake()->plugin()));
        for (int index = 0; index < control->connectionCount(); ++index) {
            // The protocol's list can also hold connections that do not belong to the current
            // world; those are left alone.
            if (ofThisWorld(*control->connection(index)))
                control->connection(index)->completeNetwork();
        }
        return result->m_success || result->m_error;
    }));

    std::wstring const needle = secret.toStdWString();
    // Taken without a level, unlike the searches for LL_INFO lines, so the password is looked for
    // in records of other levels too.
    for (CRecordingSink::Record const& record : logRecords().take()) {
        // Both the message and its written form are searched. A failure prints the position and
        // the level, not the text of the record.
        EXPECT_EQ(record.message.find(needle), std::wstring::npos) << "level " << record.level;
        EXPECT_EQ(record.written.find(needle), std::wstring::npos) << "level " << record.level;
    }
}

} // namespace
