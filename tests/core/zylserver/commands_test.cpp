// The connection's commands against the stand-in's world: identity,
// settings, bots and the update query.
#include "callerrors.h"
#include "core/zylserver/fakes/connection_fixture.h"

#include <weftline/sequence/logic_error.h>
#include <zyl/plugins/zylservererrors.h>

#include <gtest/gtest.h>

using namespace NZylServer;

namespace {

// Each test starts on a stream that is up but not logged in. Tests of identity commands log in
// themselves, so the others also show which commands work without a login.
class CommandsTest : public CConnectionFixture
{
protected:
    void SetUp() override { ASSERT_TRUE(connect()); }

    // The commands need no timer: pings at their own pace, so that a slow
    // machine cannot make four of them wait and close the stream mid-test.
    timeSeam::CScopedScale unscaled { 1 };

    void logIn() { ASSERT_TRUE(login(world.service.issueCookie("123456", "fake"), connection).empty()); }
};

TEST_F(CommandsTest, IdentityNeedsALoginSettingsDoNot)
{
    // The missing login is reported by throwing from the call itself, before anything is written
    // to the stream.
    try {
        connection->getIdentity();
        ADD_FAILURE() << "an identity command before the login";
    } catch (ZylServerNotAuthorizeError const* a_error) {
        EXPECT_EQ(a_error->info(), "zyl-server: not authorize");
        delete a_error;
    }
    EXPECT_TRUE(lastRequest("zyl.identity.contacts").method.isEmpty()) << "nothing was written";

    sequence::exception error;
    connection->getSetting("contact list");
    // The setting was never stored, so the service answers with a fault. Getting that fault at all
    // shows that the request went out without a login.
    EXPECT_FALSE(await(connection->getSetting("contact list"), error).has_value());
    EXPECT_TRUE(dynamic_cast<SettingNotFoundError const*>(error.get())) << "fault 2002";
    EXPECT_EQ(lastRequest("zyl.settings.get").params.dump(), R"({"name":"contact list"})");
}

TEST_F(CommandsTest, IdentityListsMergesAndDeletes)
{
    logIn();
    // A cookie for a second account joins that account to the identity already logged in, so the
    // list below holds both.
    QString const other = world.service.issueCookie("654321", "fake");
    EXPECT_TRUE(awaitVoid(connection->addAccount(other)).empty());
    sequence::exception error;
    std::optional<QSet<AccountBuddy>> const identity = await(connection->getIdentity(), error);
    ASSERT_TRUE(identity) << sequence::info(error).toStdString();
    EXPECT_EQ(*identity,
        (QSet<AccountBuddy> {
            AccountBuddy { AccountUin("123456"), "fake" }, AccountBuddy { AccountUin("654321"), "fake" } }));

    AccountBuddy const gone { AccountUin("654321"), "fake" };
    EXPECT_TRUE(awaitVoid(connection->delAccount(gone)).empty());
    EXPECT_EQ(
        lastRequest("zyl.identity.contact.delete").params.dump(), R"({"contact":{"login":"654321","network":"fake"}})");
    // Deleting the same account again is the service's refusal, turned into an error type of its
    // own.
    sequence::exception const notThere = awaitVoid(connection->delAccount(gone));
    auto const* notFound = dynamic_cast<AccountNotFoundIdentityError const*>(notThere.get());
    ASSERT_TRUE(notFound) << sequence::info(notThere).toStdString();
    EXPECT_EQ(notFound->info(), "acccount not found");

    // The scripted fault has a code without a special error type here, so it arrives as the
    // general failure with the code kept as a property.
    world.service.options.answers.insert("zyl.identity.contact.delete", NSandbox::ServiceAnswer::fault(9, "later"));
    sequence::exception const refused = awaitVoid(connection->delAccount(gone));
    auto const* fault = dynamic_cast<ZylServerResponceFailed const*>(refused.get());
    ASSERT_TRUE(fault) << "a removal the service did not make is not reported done";
    EXPECT_EQ(fault->property("code"), QVariant(9));
}

TEST_F(CommandsTest, SettingsKeepTheirVersions)
{
    sequence::exception error;
    // A write names the version it is based on. Starting from 0 the first write yields version 1,
    // so the second one, again based on 0, is stale and refused. The read at the end still finds
    // version 1 with the first value.
    EXPECT_EQ(await(connection->setSetting("contact list", 0, "<cl/>"), error), std::optional<int>(1));
    QByteArray const posted = lastRequest("zyl.settings.post").raw;
    // The raw bytes are checked because the value is escaped on the wire: its angle brackets would
    // otherwise be read as markup of the XML stream.
    EXPECT_TRUE(posted.contains(R"("params":{"name":"contact list","value":"&lt;cl/&gt;","version":0})"))
        << "name, value, version: " << posted.toStdString();
    EXPECT_FALSE(await(connection->setSetting("contact list", 0, "<cl2/>"), error).has_value());
    EXPECT_TRUE(dynamic_cast<WrongSettingVersionError const*>(error.get())) << "fault 2001";
    EXPECT_EQ(await(connection->getSetting("contact list"), error), std::make_optional(qMakePair(1, QString("<cl/>"))));
}

TEST_F(CommandsTest, BotsAndTheUpdateQuery)
{
    // The service lists the same bot twice, and the set returned by the query holds it once.
    world.service.options.bots = nlohmann::json::array(
        { { { "login", "bot" }, { "network", "fake" } }, { { "login", "bot" }, { "network", "fake" } } });
    sequence::exception error;
    EXPECT_EQ(
        await(connection->queryBots(), error), std::optional<QSet<Buddy>>(QSet<Buddy> { Buddy { "bot", "fake" } }));

    world.service.options.answers.insert("zyl.autoupdate.script", NSandbox::ServiceAnswer::result({ { "run", 1 } }));
    // The hash is given as raw bytes with an explicit length of 2. It is sent as upper-case hex,
    // so 0x0a 0xff becomes 0AFF, with the leading zero kept.
    zyl::FileInfo const file { "bin/messenger", QByteArray("\x0a\xff", 2) };
    std::optional<QString> const script
        = await(connection->autoupdate({ file }, zyl::ClientVersion { 3, "1.0.4.3" }), error);
    // The dumped JSON has its keys in alphabetical order, so this says nothing about the order in
    // which they were sent.
    EXPECT_EQ(lastRequest("zyl.autoupdate.script").params.dump(),
        R"({"client_version":{"platform":"x86-Linux","version":"1.0.4.3"},"files":[{"md5":"0AFF","path":"bin/messenger"}]})");
    // The service's answer is a JSON object, but the caller receives a script document made from
    // it.
    ASSERT_TRUE(script) << sequence::info(error).toStdString();
    EXPECT_TRUE(script->startsWith("<!DOCTYPE script>")) << script->toStdString();
}

} // namespace
