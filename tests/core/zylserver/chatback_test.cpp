// The chatback side of a connection: cutting a bot's cookie out of its
// text, telling a bot from its address, and the wait for the cookie.
#include "botauthorizationfilter.h"
#include "core/zylserver/fakes/connection_fixture.h"

#include <zyl/plugins/zylservererrors.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace NZylServer;

namespace {

TEST(ChatbackCookie, IsCutFromThePatternToTheEnd)
{
    struct Case
    {
        QString text;
        QString cookie;
    };
    // The expected values show the steps. Text before the first Cookie: that is followed by a
    // space and a quote is dropped, then each remaining Cookie: and each quote is removed, and the
    // outer blanks are trimmed. In the fifth case the second marker disappears from between x and
    // y, and the two spaces around it remain. In the fourth the quoted form is absent, so the text
    // before the marker is kept.
    Case const cases[] = {
        { QStringLiteral("Ваш код. Cookie: \"abc123\""), QStringLiteral("abc123") },
        { QStringLiteral("Cookie: \"abc\" и дальше"), QStringLiteral("abc и дальше") },
        { QStringLiteral("Cookie: \"a\nb\""), QStringLiteral("a\nb") },
        { QStringLiteral("  no \"pattern\" Cookie:here  "), QStringLiteral("no pattern here") },
        { QStringLiteral("Cookie: \"x\" Cookie: \"y\""), QStringLiteral("x  y") },
        { QStringLiteral("Cookie: \"\""), QString() },
    };
    for (Case const& sample : cases)
        EXPECT_EQ(cutChatbackCookie(sample.text), sample.cookie) << sample.text.toStdString();
}

TEST(ChatbackBots, AreKnownByUinAndNetworkAndJabberBotsByTheirBareAddress)
{
    Ptr<CBotAuthorizationFilter> const filter(new CBotAuthorizationFilter);
    // The jabber bot is registered with a resource after the slash, but it is remembered by the
    // part before it.
    filter->addKnownBots(
        { Buddy { "bot", "icq" }, Buddy { "bot@zyl/robot", "jabber" }, Buddy { "bare@zyl", "jabber" } });
    struct Case
    {
        Buddy sender;
        bool known;
    };
    // Only the registered address is shortened, not the sender's: bare@zyl/phone is unknown
    // although bare@zyl is a bot. Name and network must both match, and the name is
    // case-sensitive, so Bot is not bot.
    Case const cases[] = {
        { Buddy { "bot", "icq" }, true },
        { Buddy { "bot", "mra" }, false },
        { Buddy { "Bot", "icq" }, false },
        { Buddy { "bot@zyl", "jabber" }, true },
        { Buddy { "bare@zyl/phone", "jabber" }, false },
        { Buddy { "bare@zyl", "jabber" }, true },
    };
    for (Case const& sample : cases)
        EXPECT_EQ(filter->isKnownBot(sample.sender), sample.known)
            << sample.sender.uin.toStdString() << " " << sample.sender.net.toStdString();
    EXPECT_EQ(filter->priority(), 10);
}

class ChatbackTest : public CConnectionFixture
{
protected:
    void SetUp() override
    {
        world.service.options.bots = nlohmann::json::array({ { { "login", "fakebot" }, { "network", "fake" } } });
        ASSERT_TRUE(connect());
    }

    std::shared_ptr<std::optional<sequence::exception>> watchChatback(
        sequence::deferred_result<QPair<Ptr<IAccount>, QString>> const& a_result, QString* a_cookie)
    {
        // Three states in one value: no value while the result is pending, an empty exception
        // after success, and a filled one after failure. The callbacks share ownership, so a late
        // one still has somewhere to write. The cookie pointer has no such protection and must
        // outlive the result.
        auto const outcome = std::make_shared<std::optional<sequence::exception>>();
        a_result.add_callback([outcome, a_cookie](QPair<Ptr<IAccount>, QString> const& a_pair) {
            *a_cookie = a_pair.second;
            outcome->emplace();
        });
        a_result.add_exception_callback([outcome](sequence::exception a_error) { outcome->emplace(a_error); });
        return outcome;
    }

    Ptr<IAccount> account { new CFakeProtocolAccount };
};

TEST_F(ChatbackTest, TheFirstCookieEndsTheWaitAndLaterOnesChangeNothing)
{
    // The whole 15 s, so that a slow machine cannot reach the timeout.
    timeSeam::CScopedScale const patient { 1 };
    QString cookie;
    auto const outcome = watchChatback(connection->chatbackAuthorize({ account }), &cookie);
    EXPECT_TRUE(connection->isWaitChatback());
    // The second call is refused by a thrown pointer, not through a failed result, so the catcher
    // deletes it.
    try {
        connection->chatbackAuthorize({ account });
        ADD_FAILURE() << "a second attempt while one waits";
    } catch (std::logic_error const* a_error) {
        EXPECT_STREQ(a_error->what(), "now wait chatback");
        delete a_error;
    }
    EXPECT_TRUE(connection->isWaitChatback()) << "the running attempt goes on";
    // The request reaches the service asynchronously, so its content can be read only after the
    // service has counted it.
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return world.service.options.chatbacks.size() == 1; }));
    EXPECT_EQ(
        lastRequest("zyl.authorize.chatback").params.dump(), R"({"contact":{"login":"123456","network":"fake"}})");

    connection->cookieForChatback(QStringLiteral("first"), account);
    connection->cookieForChatback(QStringLiteral("second"), account);
    // The wait is over as soon as the first cookie is handed in, before the event loop has run.
    // The result's callback is awaited separately below.
    EXPECT_FALSE(connection->isWaitChatback());
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return outcome->has_value(); }));
    EXPECT_TRUE((*outcome)->empty());
    EXPECT_EQ(cookie, QStringLiteral("first"));
}

TEST_F(ChatbackTest, ACookieAfterTheTimeoutLeavesTheTimeout)
{
    QString cookie;
    // No patient clock here, unlike in the test above: this one needs the timeout to happen.
    auto const outcome = watchChatback(connection->chatbackAuthorize({ account }), &cookie);
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return outcome->has_value(); }));
    // The result has already failed, so this cookie neither replaces the error nor reaches the
    // string, which is still empty at the end.
    connection->cookieForChatback(QStringLiteral("late"), account);
    ASSERT_TRUE(outcome->has_value());
    EXPECT_TRUE(dynamic_cast<ChatbackAuthorizeTimeoutError const*>((*outcome)->get()));

    // The one result of the connection: a new attempt gets it at once.
    auto const again = watchChatback(connection->chatbackAuthorize({ account }), &cookie);
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return again->has_value(); }));
    EXPECT_TRUE(dynamic_cast<ChatbackAuthorizeTimeoutError const*>((*again)->get()));
    EXPECT_TRUE(cookie.isEmpty());
}

TEST_F(ChatbackTest, ARefusedCookieNamesTheAccountButNotTheCookie)
{
    sequence::exception const refused = awaitVoid(connection->cookieAuthorize(account, QStringLiteral("wrong")));
    auto const* const invalid = dynamic_cast<InvalidCookieError const*>(refused.get());
    ASSERT_TRUE(invalid);
    // The id is the network and the login joined by a colon.
    EXPECT_EQ(invalid->property(QStringLiteral("id")).toString(), QStringLiteral("fake:123456"));
    // The rejected cookie must stay out of the error's text, which may travel further than the
    // connection.
    EXPECT_FALSE(invalid->info().contains(QStringLiteral("wrong")));
    EXPECT_FALSE(connection->isAuthorized());
}

} // namespace
