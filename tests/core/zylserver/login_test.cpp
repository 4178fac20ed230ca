/*
 * Runs the whole login by chatback: the client asks the service for its bots, each account asks
 * the bot of its network for a cookie, and the cookie from the bot's message logs the client in.
 * The bots' messages are held by LoginWorld, so a test decides when, or whether, they arrive. The
 * tests also check that these messages stay hidden from the user, that the cookie stays out of the
 * log, and that the bot list outlasts a restart.
 */
#include "core/kernel/fakes/recording_filter.h"
#include "core/zylserver/fakes/login_world.h"
#include "paths/fakes/temp_home.h"
#include "support/recording_sink.h"

#include <weftline/logger/levels.h>

#include "botauthorizationfilter.h"
#include "messagepool/messagepool.h"
#include "zylserverconnection.h"

#include <weftline/application/time_seam.h>
#include <zyl/kernel/imessage.h>
#include <zyl/plugins/zylservererrors.h>
#include <zyl/settings/settingnames.h>

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The 15 s of the chatback wait run in 7.5 s: room for a loaded machine.
constexpr double kLoginTimeScale = 0.5;

// Takes what stands between the first two double quotes: Cookie: "late" gives late. A text without
// quotes gives an empty string.
QString loginCookieOf(QString const& a_text)
{
    return a_text.section(QLatin1Char('"'), 1, 1);
}

// The methods the stand-in was called with, pings left out.
QStringList loginMethods(NSandbox::CZylService const& a_service)
{
    QStringList methods;
    for (NSandbox::RecordedRequest const& request : a_service.requests()) {
        if (request.method != QLatin1String("zyl.test.ping"))
            methods << request.method;
    }
    return methods;
}

// Keeps the order in which the calls were made.
QList<FakeCall> loginCalls(IFakeConnectionControl const& a_connection, QString const& a_operation)
{
    QList<FakeCall> found;
    for (FakeCall const& call : a_connection.calls()) {
        if (call.operation == a_operation)
            found.append(call);
    }
    return found;
}

class ZylLoginTest : public testing::Test
{
protected:
    // Throws away records left by earlier tests, so that a test finds only its own in the log.
    ZylLoginTest() { logRecords().take(); }

    // Waits until both chatbacks are in and both connections asked their
    // bot, so that the bots' messages come after them.
    bool waitForChatbacks(LoginWorld& a_world)
    {
        // Needs a login with both accounts; with one, the counts never reach 2 and the wait runs
        // out.
        return CStreamWorld::waitFor([&] {
            return service.options.chatbacks.size() == 2 && a_world.held.size() == 2
                && !loginCalls(*a_world.fakeConnection, "requestZylAuthCookie").isEmpty()
                && !loginCalls(*a_world.mailConnection, "requestZylAuthCookie").isEmpty();
        });
    }

    // Declared first, so the scale applies before the service starts and lasts until everything
    // below is destroyed.
    timeSeam::CScopedScale scale { kLoginTimeScale };
    CTempHome home;
    CListeningService listening;
    // Refers into listening and so has to be declared after it.
    NSandbox::CZylService& service = listening.service;
};

TEST_F(ZylLoginTest, TwoAccountsProveThemselvesThroughTheBotsAndTheCookieLogsIn)
{
    LoginWorld world(service);
    QStringList asked;
    // Writes its name into asked whenever a message gets as far as this filter.
    Ptr<IZylMessageFilter> const later(new CRecordingFilter(QStringLiteral("later"), 11, &asked));
    world.pool().addIncomingFilter(later);
    QSignalSpy created(&world.pool(), &NKernel::CMessagePool::messageCreated);
    ASSERT_TRUE(world.connect());
    QSignalSpy loggedIn(world.server()->getQObject(), SIGNAL(connectionReady(ZylAccountPtr)));

    sequence::exception failure;
    bool ended = false;
    // LoginWorld::login() would block until the end, but this login can only end after the test
    // has delivered the held messages, so the callbacks are attached by hand.
    sequence::deferred_result<void> const login = world.server()->login(
        world.zylAccount, { Ptr<IAccount>(world.fakeAccount), Ptr<IAccount>(world.mailAccount) });
    login.add_callback([&] { ended = true; });
    login.add_exception_callback([&](sequence::exception a_error) {
        ended = true;
        failure = a_error;
    });
    ASSERT_TRUE(waitForChatbacks(world));
    // The bots are fetched once, then each account gets its own chatback. No cookie login may
    // appear yet, since the bots' messages are still held.
    EXPECT_EQ(loginMethods(service),
        (QStringList { "zyl.info.bots.get", "zyl.authorize.chatback", "zyl.authorize.chatback" }));
    EXPECT_EQ(loginCalls(*world.fakeConnection, "requestZylAuthCookie").value(0).arguments,
        QVariantList { QStringLiteral("fakebot") });
    // The mail account is on the network "fake" as well, so it asks the same bot and not
    // "mailbot@bots".
    EXPECT_EQ(loginCalls(*world.mailConnection, "requestZylAuthCookie").value(0).arguments,
        QVariantList { QStringLiteral("fakebot") });
    for (IFakeConnectionControl* connection : { world.fakeConnection, world.mailConnection })
        EXPECT_EQ(loginCalls(*connection, "requestZylAuthCookie").size(), 1) << "no bot of another network";

    // Read before deliverHeld(), which empties the list.
    QString const cookie = loginCookieOf(world.held.first().text);
    ASSERT_FALSE(cookie.isEmpty());
    ASSERT_EQ(world.deliverHeld(), 2);
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return ended; }));
    EXPECT_TRUE(failure.empty()) << sequence::info(failure).toStdString();

    // Taken out ahead of every other filter, and never shown.
    EXPECT_EQ(created.count(), 0);
    EXPECT_TRUE(asked.isEmpty());
    // Kept in a local list, so that the begin and end used in the search belong to the same
    // container.
    QList<NSandbox::RecordedRequest> const requests = service.requests();
    auto const cookieLogin = std::find_if(requests.begin(), requests.end(),
        [](NSandbox::RecordedRequest const& a_request) { return a_request.method == "zyl.authorize.cookie"; });
    ASSERT_NE(cookieLogin, requests.end());
    // Both messages were delivered, and the cookie used must be the one from the first.
    EXPECT_EQ(QString::fromStdString(cookieLogin->params["cookie"].get<std::string>()), cookie);
    EXPECT_TRUE(world.server()->isAuthorize(world.zylAccount));
    ASSERT_EQ(loggedIn.count(), 1);
    EXPECT_EQ(loggedIn.first().first().value<ZylAccountPtr>(), Ptr<IZylAccount>(world.zylAccount));
    EXPECT_EQ(world.server()->getHistorySyncLimit(world.zylAccount), 100);
    // The counter already stands one past the id this client was given, so the stored id is the
    // counter less one.
    EXPECT_EQ(
        world.settings()->sharedSetting(NSettings::NZylServer::clientId, NSettings::NZylServer::groupName).toInt(),
        service.options.nextClientId - 1);

    // An ordinary message still reaches the user.
    world.receive(world.fakeAccount, QStringLiteral("300"), QStringLiteral("Привет"));
    EXPECT_TRUE(CStreamWorld::waitFor([&] { return created.count() == 1; }));
    // The filter does see ordinary messages, which gives the earlier check that it had seen none
    // its meaning.
    EXPECT_EQ(asked, QStringList { "later" });

    // Goes through the records of every level, since the cookie must not appear even in debug
    // output.
    for (CRecordingSink::Record const& record : logRecords().take())
        EXPECT_EQ(QString::fromStdWString(record.message).indexOf(cookie), -1)
            << QString::fromStdWString(record.message).toStdString();
}

TEST_F(ZylLoginTest, ASilentBotEndsTheLoginWithTheTimeoutAfterTheWait)
{
    service.options.bot = NSandbox::ServiceOptions::Bot::Silent;
    LoginWorld world(service);
    ASSERT_TRUE(world.connect());
    // Drops what connecting logged, so that the error found below comes from the login.
    logRecords().take();
    QElapsedTimer clock;
    clock.start();
    sequence::exception const failure = world.login();
    // The lower bound is the scaled wait, 15 s times 0.5 = 7.5 s. That is well below the 20 s
    // ceiling of waitFor(), so the login ends by its own timeout and not because the test gave up.
    EXPECT_GE(clock.elapsed(), timeSeam::scaled(NZylServer::CZylServerConnection::kChatbackWait).count());
    auto const* const timeout = dynamic_cast<NZylServer::ChatbackAuthorizeTimeoutError const*>(failure.get());
    ASSERT_TRUE(timeout);
    EXPECT_EQ(timeout->info(), "zyl-server: chatback authorize timeout. bot don't responsible");
    std::vector<std::wstring> const errors = logRecords().take(mlog::LL_ERROR);
    EXPECT_NE(std::find(errors.begin(), errors.end(), L"Chatback authorize timeout"), errors.end());
    EXPECT_FALSE(world.server()->isAuthorize(world.zylAccount));
}

TEST_F(ZylLoginTest, TheBotsAreStoredAndARestartedClientStillHidesTheirMessages)
{
    {
        // The inner scope destroys the first client completely before the second one opens the
        // same home.
        LoginWorld world(service);
        ASSERT_TRUE(world.connect());
        // The held message is never delivered, so this login does not finish: the bot list must be
        // stored without waiting for a success.
        world.server()->login(world.zylAccount, { Ptr<IAccount>(world.fakeAccount) });
        ASSERT_TRUE(CStreamWorld::waitFor([&] { return !world.held.isEmpty(); }));
        // Reads the file afresh on each poll. A file that cannot be opened yet counts as empty,
        // and the wait goes on.
        auto const storedSettings = [&] {
            QFile file(home.zylPath() + QStringLiteral("local_setting.xml"));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        ASSERT_TRUE(CStreamWorld::waitFor([&] { return storedSettings().contains("jbot"); }));
        QVariantList const bots = world.settings()
                                      ->sharedSetting(NSettings::NZylServer::botList, NSettings::NZylServer::groupName)
                                      .toList();
        // All three bots are stored, including those whose network no account here uses.
        ASSERT_EQ(bots.size(), 3);
        // QVariantMap returns its keys sorted, so this list is exact: nothing but these two is
        // stored for a bot.
        for (QVariant const& bot : bots)
            EXPECT_EQ(bot.toMap().keys(), (QStringList { "protocol", "uin" }));
    }

    // This client neither connects nor logs in, so it can know the bots only from the stored
    // settings.
    LoginWorld restarted(service);
    QSignalSpy created(&restarted.pool(), &NKernel::CMessagePool::messageCreated);
    // The bot's message goes in first. If it were not hidden, the first message created would be
    // this one and not the friend's "hello".
    restarted.receive(restarted.mailAccount, QStringLiteral("fakebot"), QStringLiteral("Cookie: \"late\""));
    restarted.receive(restarted.mailAccount, QStringLiteral("friend@mail"), QStringLiteral("hello"));
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return created.count() == 1; }));
    Ptr<IMessage> const shown = created.first().first().value<MessagePtr>();
    EXPECT_EQ(shown->text(), QStringLiteral("hello"));
}

} // namespace
