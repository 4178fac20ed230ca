// The history commands against the stand-in's history store, whose ids all
// lie above 2^40.
#include "core/zylserver/fakes/connection_fixture.h"

#include "historyerrors.h"
#include "parsererrors.h"

#include <gtest/gtest.h>

using namespace NZylServer;

namespace {

// The low 32 bits of 2^40 are all zero, so an id cut to 32 bits anywhere on the way would show up
// as 0. The cast comes before the shift because an int cannot be shifted by 40.
constexpr quint64 kFirstStoreId = quint64(1) << 40;

// The same uin and network the login cookie is issued for in SetUp().
Buddy const kHistoryMe { QStringLiteral("123456"), QStringLiteral("fake") };
Buddy const kHistoryFriend { QStringLiteral("300"), QStringLiteral("fake") };

// The local id 5 is what the request must carry as client_conversation_id. The conversation lasts
// 60 seconds from a_start.
zyl::Conversation historyConversation(QDateTime const& a_start)
{
    zyl::Conversation conversation;
    conversation.dateStart = a_start;
    conversation.dateFinish = a_start.addSecs(60);
    conversation.talkers = { kHistoryMe, kHistoryFriend };
    conversation.localId = 5;
    return conversation;
}

// The time is fixed, so two messages built at different moments compare equal in it. A local id of
// 0 means the message has none; a conversation id of 0 makes postMessages() throw.
zyl::Message historyMessage(QString const& a_text, quint64 a_localId, quint64 a_conversation)
{
    zyl::Message message;
    message.from = kHistoryMe;
    message.to = kHistoryFriend;
    message.text = a_text;
    message.formattedText = QStringLiteral("<mm><p>") + a_text + QStringLiteral("</p></mm>");
    message.time = QDateTime(QDate(2024, 3, 15), QTime(12, 34, 56)).toSecsSinceEpoch();
    message.localId = a_localId;
    message.conversation.serverId = a_conversation;
    return message;
}

// Each test starts with a connection that is already logged in. The helpers wait for a result and
// return its plain value, so the tests read as a sequence of calls.
class HistoryTest : public CConnectionFixture
{
protected:
    // A fatal failure here keeps the test body from running, so the tests need not check the
    // connection again.
    void SetUp() override
    {
        ASSERT_TRUE(connect());
        ASSERT_TRUE(login(world.service.issueCookie("123456", "fake"), connection).empty());
    }

    // A failed result is reported as a test failure, and a default T is returned so that the test
    // goes on. T must therefore be default-constructible, and a returned 0 or empty list may only
    // be the aftermath of that failure.
    template <class T> T awaitValue(sequence::deferred_result<T> const& a_result)
    {
        sequence::exception error;
        std::optional<T> const value = await(a_result, error);
        EXPECT_TRUE(error.empty()) << sequence::info(error).toStdString();
        return value.value_or(T());
    }

    // Returns the id the service gave the conversation. Its dates are the current time.
    quint64 postedConversation()
    {
        return awaitValue(connection->postConversation(historyConversation(QDateTime::currentDateTime())));
    }

    // A factor of 1 leaves the waits at their full length; the login tests use 0.5.
    timeSeam::CScopedScale unscaled { 1 };
};

// Each run of the demo's stand-in starts afresh while the program keeps its
// history: a later run's ids meet none of an earlier run's, and those ids,
// past 2^50, reach the client whole.
TEST_F(HistoryTest, ALaterRunOfTheStandInHandsOutIdsNoEarlierRunDid)
{
    qint64 const start = QDateTime(QDate(2026, 12, 18), QTime(4, 0)).toSecsSinceEpoch();
    unsigned long long const earlier = NSandbox::CServiceHistory::firstIdOfRunAt(start);
    unsigned long long const later = NSandbox::CServiceHistory::firstIdOfRunAt(start + 1);
    // Runs that start one second apart are at least 2^20 = 1048576 ids apart, so an earlier run
    // would have to hand out that many before the two could meet.
    EXPECT_GE(later - earlier, 1ULL << 20);
    // A double holds every whole number up to 2^53, so ids below it survive even a JSON reader
    // that keeps numbers as doubles.
    EXPECT_LT(later, 1ULL << 53);
    world.service.options.history.startIdsAt(later);
    // The start value itself is the first id handed out, and the next conversation gets the one
    // after it.
    EXPECT_EQ(postedConversation(), later);
    EXPECT_EQ(postedConversation(), later + 1);
}

TEST_F(HistoryTest, ConversationsAndMessagesRoundTripWithTheirWholeIds)
{
    quint64 const conversation = postedConversation();
    EXPECT_EQ(conversation, kFirstStoreId);
    EXPECT_EQ(lastRequest("zyl.history.conversation.new").params["client_conversation_id"], 5);

    // Only the middle message has no local id, which the checks on the posted parameters below
    // rely on.
    QList<quint64> const ids = awaitValue(connection->postMessages({ historyMessage("один", 7, conversation),
        historyMessage("два", 0, conversation), historyMessage("три", 9, conversation) }));
    // Conversations and messages draw on one counter: the conversation took 2^40, so the three
    // messages get the next three ids in the order posted.
    EXPECT_EQ(ids, (QList<quint64> { kFirstStoreId + 1, kFirstStoreId + 2, kFirstStoreId + 3 }));
    nlohmann::json const posted = lastRequest("zyl.history.post").params;
    EXPECT_EQ(posted["server_conversation_id"], kFirstStoreId);
    EXPECT_EQ(posted["messages"][0]["client_message_id"], 7);
    // A missing local id is left out of the request, not sent as 0.
    EXPECT_FALSE(posted["messages"][1].contains("client_message_id"));
    EXPECT_EQ(posted["messages"][1]["client_id"], host->clientId);

    // With false the messages come back whole and are marked by fill; the same call with true,
    // further down, brings only their ids and leaves fill unset.
    QList<zyl::Message> const fetched = awaitValue(connection->fetchMessages(conversation, false));
    ASSERT_EQ(fetched.size(), 3);
    for (int index = 0; index < 3; ++index) {
        EXPECT_EQ(fetched[index].serverId, ids[index]);
        EXPECT_EQ(fetched[index].conversation.serverId, conversation);
        EXPECT_TRUE(fetched[index].fill);
    }
    EXPECT_EQ(fetched[1].text, QStringLiteral("два"));
    EXPECT_EQ(fetched[1].from, kHistoryMe);
    // Only the fixed time of this message is used, so its conversation id of 0 does no harm.
    EXPECT_EQ(fetched[1].time, historyMessage("два", 0, 0).time);

    QList<zyl::Message> const idsOnly = awaitValue(connection->fetchMessages(conversation, true));
    ASSERT_EQ(idsOnly.size(), 3);
    EXPECT_FALSE(idsOnly[2].fill);
    EXPECT_EQ(idsOnly[2].serverId, ids[2]);

    zyl::Message const one = awaitValue(connection->getMessage(ids[2]));
    EXPECT_EQ(one.serverId, ids[2]);
    EXPECT_EQ(one.text, QStringLiteral("три"));
    zyl::Conversation const read = awaitValue(connection->getConversation(conversation));
    EXPECT_EQ(read.serverId, conversation);
    // The talkers are compared as a set, because their order carries no meaning.
    EXPECT_EQ(read.talkers, (QSet<Buddy> { kHistoryMe, kHistoryFriend }));
    EXPECT_TRUE(read.fill);
}

TEST_F(HistoryTest, BrowseSendsOnlyTheDatesGivenAndNothingForAnEmptyPeriod)
{
    QDateTime const start(QDate(2024, 3, 15), QTime(12, 0));
    awaitValue(connection->postConversation(historyConversation(start)));
    // Counted after the post, so that any request made by the two empty queries would raise it.
    int const sent = world.service.requests().size();

    // A period that starts and ends at the same moment is answered with an empty list on the
    // client's side, and so is the next query, which gives neither buddies nor dates.
    QList<zyl::Conversation> const none
        = awaitValue(connection->queryConversations({ kHistoryFriend }, start, start, 10));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(awaitValue(connection->queryConversations({}, QDateTime(), QDateTime(), 10)).isEmpty());
    EXPECT_EQ(world.service.requests().size(), sent) << "nothing was sent";

    // An open end and a limit of -1 mean "not given", so the request must contain date_from but
    // neither date_to nor limit.
    QList<zyl::Conversation> const found
        = awaitValue(connection->queryConversations({ kHistoryFriend }, start.addDays(-1), QDateTime(), -1));
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found.first().serverId, kFirstStoreId);
    EXPECT_EQ(found.first().dateStart, start);
    nlohmann::json const params = lastRequest("zyl.history.history.browse").params;
    EXPECT_TRUE(params.contains("date_from"));
    EXPECT_FALSE(params.contains("date_to"));
    EXPECT_FALSE(params.contains("limit"));
}

TEST_F(HistoryTest, SearchGroupsTheHitsByConversation)
{
    quint64 const first = postedConversation();
    quint64 const second = postedConversation();
    // Two of these three messages contain the search word; the third, which has only the other
    // animal, must stay out of the hits.
    QList<quint64> const ids = awaitValue(connection->postMessages(
        { historyMessage("кот", 1, first), historyMessage("кот и пёс", 2, first), historyMessage("пёс", 3, first) }));
    QList<quint64> const others = awaitValue(connection->postMessages({ historyMessage("чёрный кот", 4, second) }));

    QList<QPair<quint64, QList<quint64>>> const hits
        = awaitValue(connection->search({ kHistoryFriend }, QStringLiteral("кот")));
    // Sets in a hash make the comparison independent of the order of groups and hits. The size of
    // hits is checked separately, because a conversation listed twice would be merged here
    // unnoticed.
    QHash<quint64, QSet<quint64>> grouped;
    for (auto const& hit : hits)
        grouped.insert(hit.first, QSet<quint64>(hit.second.begin(), hit.second.end()));
    EXPECT_EQ(hits.size(), 2);
    EXPECT_EQ(grouped.value(first), (QSet<quint64> { ids[0], ids[1] }));
    EXPECT_EQ(grouped.value(second), (QSet<quint64> { others[0] }));
}

// Answers the service may give that the client must refuse.
TEST_F(HistoryTest, UnusableAnswersFailTheResult)
{
    // ids is the JSON text of the answer, posted the number of messages sent, and failure the
    // beginning of the expected error text.
    struct Case
    {
        char const* ids;
        int posted;
        char const* failure;
    };
    // The first answer has the right length but a null id, the second is one id short. The third
    // is both short and null and must be reported as null, which fixes the order of the two
    // checks.
    Case const cases[] = {
        { "[5, 0]", 2, "zyl-server: server saved message with null id" },
        { "[5]", 2, "zyl-server: server responce not equal size of posted messages" },
        { "[0]", 2, "zyl-server: server saved message with null id" },
    };
    for (Case const& answer : cases) {
        // The prepared answer replaces the store's own, so conversation 77 need not exist.
        world.service.options.answers.insert(QStringLiteral("zyl.history.post"),
            NSandbox::ServiceAnswer::result({ { "server_message_ids", nlohmann::json::parse(answer.ids) } }));
        QList<zyl::Message> messages;
        for (int index = 0; index < answer.posted; ++index)
            messages.append(historyMessage("m", 0, 77));
        sequence::exception error;
        EXPECT_FALSE(await(connection->postMessages(messages), error).has_value()) << answer.ids;
        auto const* const refused = dynamic_cast<PostMessagesError const*>(error.get());
        ASSERT_TRUE(refused) << answer.ids;
        EXPECT_TRUE(refused->info().startsWith(QString::fromUtf8(answer.failure))) << refused->info().toStdString();
        // The error names the conversation the messages were meant for, so a caller can tell which
        // post failed.
        EXPECT_EQ(refused->property(QStringLiteral("conversationId")).toULongLong(), 77u);
    }

    // A conversation id of 0 is refused just like a null message id.
    world.service.options.answers.insert(QStringLiteral("zyl.history.conversation.new"),
        NSandbox::ServiceAnswer::result({ { "server_conversation_id", 0 } }));
    sequence::exception error;
    EXPECT_FALSE(await(connection->postConversation(zyl::Conversation()), error).has_value());
    EXPECT_TRUE(dynamic_cast<NewConversationError const*>(error.get()));

    // A number where the list of messages belongs has to end in a parser error, not in an empty
    // list.
    world.service.options.answers.insert(
        QStringLiteral("zyl.history.fetch"), NSandbox::ServiceAnswer::result({ { "messages", 3 } }));
    EXPECT_FALSE(await(connection->fetchMessages(77, false), error).has_value());
    EXPECT_TRUE(dynamic_cast<NParser::NotListParserError const*>(error.get()));
}

// These calls throw at once and do not return a failed result, so a caller must be ready for both
// kinds of failure.
TEST_F(HistoryTest, NullIdsAreRefusedBeforeAnythingIsSent)
{
    int const sent = world.service.requests().size();
    // The local id is valid here; it is the conversation id of 0 that is refused.
    EXPECT_THROW(connection->postMessages({ historyMessage("m", 1, 0) }), sequence::exception);
    EXPECT_THROW(connection->getMessage(0), sequence::exception);
    EXPECT_THROW(connection->getConversation(0), sequence::exception);
    EXPECT_THROW(connection->fetchMessages(0, true), sequence::exception);
    EXPECT_EQ(world.service.requests().size(), sent);
    // An empty list is no error: it yields an empty list of ids.
    EXPECT_TRUE(awaitValue(connection->postMessages({})).isEmpty());
}

// Before the login every history command throws, and nothing is sent.
class HistoryBeforeLoginTest : public CConnectionFixture
{
};

TEST_F(HistoryBeforeLoginTest, EveryCommandNeedsALogin)
{
    ASSERT_TRUE(connect());
    // True only if the call throws this error. It is thrown as a pointer, so the one who catches
    // it has to delete it; an exception of another type passes through and fails the test.
    auto const refused = [](auto&& a_call) {
        try {
            a_call();
        } catch (ZylServerNotAuthorizeError const* a_error) {
            delete a_error;
            return true;
        }
        return false;
    };
    // After a login an empty list is accepted, so this shows that the login is checked before the
    // arguments.
    EXPECT_TRUE(refused([&] { connection->postMessages({}); }));
    EXPECT_TRUE(refused([&] { connection->fetchMessages(5, false); }));
    EXPECT_TRUE(refused([&] { connection->queryConversations({ kHistoryFriend }, {}, {}, 1); }));
    // With no such request recorded, lastRequest() gives one whose method is empty.
    EXPECT_TRUE(lastRequest("zyl.history.fetch").method.isEmpty());
}

} // namespace
