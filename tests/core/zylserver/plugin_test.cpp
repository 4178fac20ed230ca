// The plug-in front: its table of connections, one per Zyl account.
#include "core/zylserver/fakes/login_world.h"
#include "paths/fakes/temp_home.h"
#include "support/recording_sink.h"

#include <weftline/logger/levels.h>

#include "callerrors.h"
#include "factory/zylaccountfactory.h"
#include "zylserverconnection.h"

#include <weftline/application/time_seam.h>
#include <weftline/defer/defer_callbacks.h>
#include <zyl/settings/settingnames.h>

#include <gtest/gtest.h>

namespace {

// Checks how the front keeps its table of connections while accounts connect, reconnect,
// disconnect and close, and what callers get when their account has no entry. The tests go through
// world.server() to a sandbox service and look at three things: the table, the returned results
// and the requests the service recorded. Results that arrive through the event loop are awaited
// with waitFor, while those promised at once are checked without turning the loop. The time scale
// of 0.1 shortens scaled waits for the whole fixture.
class ZylServerFrontTest : public testing::Test
{
protected:
    Ptr<NZylServer::CZylServerConnection> filed(Ptr<IZylAccount> const& a_account) const
    {
        return world.server()->connection(a_account);
    }

    // Members are built in this order and destroyed in reverse: the scale and the temporary home
    // are in place before the world exists, and service must follow listening because it refers to
    // a member of it.
    timeSeam::CScopedScale scale { 0.1 };
    CTempHome home;
    CListeningService listening;
    NSandbox::CZylService& service = listening.service;
    LoginWorld world { service };
};

TEST_F(ZylServerFrontTest, ASecondConnectReplacesTheFirstWithoutClosingIt)
{
    ASSERT_TRUE(world.connect());
    // Kept here because, after the second connect, the table gives only the newer connection for
    // this account.
    Ptr<NZylServer::CZylServerConnection> const first = filed(world.zylAccount);
    ASSERT_TRUE(world.connect());
    EXPECT_EQ(world.server()->connectionCount(), 1);
    EXPECT_NE(filed(world.zylAccount), first);
    EXPECT_TRUE(first->stream() && first->stream()->isStreaming()) << "the older one is left alone";
    // The table no longer leads to this connection, so a disconnect through the front would not
    // reach it; the test has to end it itself.
    first->disconnectFromServer();
}

TEST_F(ZylServerFrontTest, DisconnectSucceedsAndForgetsTheConnection)
{
    ASSERT_TRUE(world.connect());
    Ptr<NZylServer::CZylServerConnection> const connection = filed(world.zylAccount);
    bool succeeded = false;
    world.server()->disconnect(world.zylAccount).add_callback([&] { succeeded = true; });
    EXPECT_TRUE(CStreamWorld::waitFor([&] { return succeeded; }));
    EXPECT_EQ(world.server()->connectionCount(), 0);
    // The table entry is gone as soon as the call succeeds, but the stream may close later, hence
    // the separate wait. A null stream counts as closed.
    EXPECT_TRUE(CStreamWorld::waitFor([&] { return !connection->stream() || connection->stream()->isClose(); }));

    // Still true from the first disconnect; without the reset the next wait would pass at once.
    succeeded = false;
    world.server()->disconnect(world.zylAccount).add_callback([&] { succeeded = true; });
    EXPECT_TRUE(CStreamWorld::waitFor([&] { return succeeded; })) << "also without a connection";
}

TEST_F(ZylServerFrontTest, AnAccountWithoutAConnectionThrowsAndSaysSo)
{
    // Drops earlier records, so that the later take() holds only what this call logged.
    logRecords().take();
    try {
        world.server()->getConversation(world.zylAccount, 5);
        ADD_FAILURE() << "no connection, yet a result";
    } catch (sequence::exception const& a_error) {
        auto const* const missing = dynamic_cast<NZylServer::ConnectionNotFoundError const*>(a_error.get());
        ASSERT_TRUE(missing);
        EXPECT_EQ(missing->property(QStringLiteral("id")).toString(), world.zylAccount->id());
    }
    // The service may just be away: a warning, not a fault of the program.
    std::vector<CRecordingSink::Record> const records = logRecords().take();
    std::wstring const expected
        = L"Нет соединения со службой Zyl для Zyl-аккаунта " + world.zylAccount->id().toStdWString();
    EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](CRecordingSink::Record const& a_record) {
        return a_record.level == mlog::LL_WARN && a_record.message == expected;
    }));
    // Graver levels have lower numbers, so this rules out errors and anything worse.
    EXPECT_TRUE(std::none_of(records.begin(), records.end(),
        [](CRecordingSink::Record const& a_record) { return a_record.level <= mlog::LL_ERROR; }));
    EXPECT_TRUE(service.requests().isEmpty());
    // Unlike getConversation, this call answers 0 without a connection instead of throwing.
    EXPECT_EQ(world.server()->getHistorySyncLimit(world.zylAccount), 0);
}

TEST_F(ZylServerFrontTest, TheAccountListFailsAtOnceWithoutAskingTheService)
{
    EXPECT_THROW(world.server()->getAccounts(world.zylAccount), sequence::exception) << "no connection yet";
    ASSERT_TRUE(world.connect());
    // Counted after the connect, so that only a request sent by getAccounts could change it.
    int const sent = service.requests().size();

    Ptr<defer::defer_base> const accounts = world.server()->getAccounts(world.zylAccount);
    ASSERT_TRUE(accounts);
    int done = 0;
    int failed = 0;
    // No events are processed between adding these callbacks and the checks, so the errback has to
    // run inside addErrback, and the counter shows it ran once.
    accounts->addCallback(defer::callback::_callback<void>([&] { ++done; }));
    accounts->addErrback(defer::callback::_callback<void>([&] { ++failed; }));
    EXPECT_EQ(done, 0);
    EXPECT_EQ(failed, 1) << "already failed";
    EXPECT_NE(accounts, filed(world.zylAccount)->getAccounts()) << "a new one each time";
    EXPECT_EQ(service.requests().size(), sent);
}

TEST_F(ZylServerFrontTest, CloseAnswersAtOnceAndEachConnectionLeavesLater)
{
    // A second account gives the table two entries, so close has more than one connection to end.
    Ptr<IZylAccount> const other = world.core->_accountManager()->_zylAccountFactory()->create(QStringLiteral("other"));
    ASSERT_TRUE(world.connect());
    bool otherUp = false;
    world.server()->connect(other).add_callback([&] { otherUp = true; });
    ASSERT_TRUE(CStreamWorld::waitFor([&] { return otherUp; }));

    sequence::deferred_result<void> const closed = world.server()->close();
    EXPECT_TRUE(closed.is_complited());
    // Each connection takes itself out of the table once its stream has
    // closed (which, with no wait for the service, may be at once).
    EXPECT_TRUE(CStreamWorld::waitFor([&] { return world.server()->connectionCount() == 0; }));
}

TEST_F(ZylServerFrontTest, AStoredBotListKeepsOnlyWholeEntries)
{
    QString const key = NSettings::NZylServer::botList;
    QString const group = NSettings::NZylServer::groupName;
    // Of the four entries, the first has an empty uin, the second no protocol and the third is not
    // a map; only bot/icq is left.
    QVariantList const stored { QVariantMap { { "uin", "" }, { "protocol", "icq" } }, QVariantMap { { "uin", "lone" } },
        QStringLiteral("no map"), QVariantMap { { "uin", "bot" }, { "protocol", "icq" } } };
    world.settings()->setSharedSetting(key, stored, group);
    EXPECT_EQ(world.server()->loadBots(), (QSet<Buddy> { Buddy { "bot", "icq" } }));
    world.settings()->setSharedSetting(key, QStringLiteral("not a list"), group);
    EXPECT_TRUE(world.server()->loadBots().isEmpty());
}

} // namespace
