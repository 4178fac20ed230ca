/*
 * Stores conversations and messages through the back end and reads them back by id, as a whole
 * conversation and by search. Rows that the back end's own inserts would not produce here are
 * added with raw SQL while it has the file open. Times are offsets from kT, so the expected order
 * and overlap can be worked out from the numbers.
 */
#include "fakes/backend_fixture.h"

#include <QDateTime>

namespace {

using historyFiles::exec;

using Reads = BackEndTest;

// Order and repeats are kept, because the search tests check both.
QList<quint64> localIds(QList<zyl::Conversation> const& a_found)
{
    QList<quint64> ids;
    for (zyl::Conversation const& conversation : a_found)
        ids.append(conversation.localId);
    return ids;
}

TEST_F(Reads, ConversationIsFoundByEitherIdAndAnOpenEndReadsNull)
{
    m_backEnd.open(m_path);
    Buddy const me = buddy("100");
    quint64 const open = m_backEnd.insertConversation(conversation({ me }, kT));
    quint64 const finished = m_backEnd.insertConversation(conversation({ me, buddy("2") }, kT, kT + 60, 9));
    // The open end is also met as the number 4294967295, which must read as no finish time, just
    // like the one of the conversation stored without an end.
    exec(m_path, { QStringLiteral("INSERT INTO Conversations (Id, Start, Finish) VALUES (50, 1, 4294967295)") });

    // The pair is local id, then server id, and 0 means not given: { 0, 9 } searches by server id
    // and { 50, 0 } by local id.
    zyl::Conversation const bySid = m_backEnd.getConversation({ 0, 9 });
    EXPECT_TRUE(bySid.fill);
    EXPECT_EQ(bySid.localId, finished);
    EXPECT_EQ(bySid.serverId, 9u);
    EXPECT_EQ(bySid.dateStart.toSecsSinceEpoch(), kT);
    EXPECT_EQ(bySid.dateFinish.toSecsSinceEpoch(), kT + 60);
    EXPECT_EQ(bySid.talkers, (QSet<Buddy> { me, buddy("2") }));
    EXPECT_TRUE(m_backEnd.getConversation({ open, 0 }).dateFinish.isNull());
    EXPECT_TRUE(m_backEnd.getConversation({ 50, 0 }).dateFinish.isNull());

    // With neither id given nothing is found, and the result is a record whose fill is false.
    zyl::Conversation const none = m_backEnd.getConversation({ 0, 0 });
    EXPECT_FALSE(none.fill);
    EXPECT_EQ(none.localId, 0u);
}

TEST_F(Reads, ConversationIsFetchedNewestFirstWithUnreadableRowsListed)
{
    m_backEnd.open(m_path);
    Buddy const me = buddy("100");
    Buddy const you = buddy("200");
    quint64 const conv = m_backEnd.insertConversation(conversation({ me, you }, kT));
    quint64 const older = m_backEnd.insertMessage(message(conv, me, you, QStringLiteral("older"), kT + 1));
    quint64 const newer = m_backEnd.insertMessage(message(conv, you, me, QStringLiteral("newer"), kT + 2));
    // Row 90 has the type file and row 91 names talker 77, who does not exist; neither can be read
    // as a message. Senders and receivers 1 and 2 are the ids the two talkers got in the new file.
    exec(m_path,
        {
            QStringLiteral("INSERT INTO Messages (Id, Sender, Receiver, Sent, Type, ConversationId) VALUES (90, 1, "
                           "2, %1, 'file', %2)")
                .arg(kT + 3)
                .arg(conv),
            QStringLiteral("INSERT INTO Messages (Id, Sender, Receiver, Sent, ConversationId, PlainText) VALUES (91, "
                           "1, 77, %1, %2, 'lost')")
                .arg(kT)
                .arg(conv),
        });

    QList<zyl::Message> const fetched = m_backEnd.fetchConversation(conv);
    // Sorted by time the rows are 90 at kT + 3, newer at kT + 2, older at kT + 1 and 91 at kT. The
    // unreadable ones keep their places as records with fill false instead of being dropped.
    ASSERT_EQ(fetched.size(), 4);
    EXPECT_FALSE(fetched[0].fill);
    // Even an unreadable row tells which conversation it belongs to.
    EXPECT_EQ(fetched[0].conversation.localId, conv);
    EXPECT_EQ(fetched[1].localId, newer);
    EXPECT_EQ(fetched[1].text, QStringLiteral("newer"));
    EXPECT_EQ(fetched[1].from, you);
    EXPECT_EQ(fetched[1].to, me);
    EXPECT_EQ(fetched[2].localId, older);
    EXPECT_FALSE(fetched[3].fill);

    zyl::Message const bySid = m_backEnd.getMessages({ older, 0 });
    EXPECT_TRUE(bySid.fill);
    EXPECT_EQ(bySid.conversation.localId, conv);
    EXPECT_EQ(bySid.formattedText, QStringLiteral("older"));
    EXPECT_FALSE(m_backEnd.getMessages({ 0, 0 }).fill);
}

// An open conversation runs until now: it meets every period it started in
// or before.
TEST_F(Reads, SearchFindsWhatOverlapsThePeriod)
{
    m_backEnd.open(m_path);
    Buddy const me = buddy("100");
    // The starts are +50, -50, -100, -200, +150 and +140 seconds from kT. Results come by start,
    // newest first, and not in the order of insertion.
    quint64 const startedInside = m_backEnd.insertConversation(conversation({ me }, kT + 50));
    quint64 const startedBefore = m_backEnd.insertConversation(conversation({ me }, kT - 50));
    quint64 const endsInside = m_backEnd.insertConversation(conversation({ me }, kT - 100, kT + 10));
    quint64 const endedBefore = m_backEnd.insertConversation(conversation({ me }, kT - 200, kT - 10));
    quint64 const finishedAfter = m_backEnd.insertConversation(conversation({ me }, kT + 150, kT + 160));
    quint64 const startsAfter = m_backEnd.insertConversation(conversation({ me }, kT + 140));
    m_backEnd.insertConversation(conversation({ buddy("other") }, kT));

    struct Case
    {
        char const* name;
        QDateTime from;
        QDateTime to;
        int limit;
        QList<quint64> found;
    };
    // For kT to kT + 100 the conversation ending at +10 counts and the one ending at -10 does not;
    // those starting at +140 and +150 come too late. A limit of 0 or -1 means no limit, while 2
    // keeps the two newest starts. The conversation of the other talker never appears, though its
    // time would fit.
    Case const cases[] = {
        { "both bounds", at(kT), at(kT + 100), 0, { startedInside, startedBefore, endsInside } },
        { "from only", at(kT), QDateTime(), 0,
            { finishedAfter, startsAfter, startedInside, startedBefore, endsInside } },
        { "to only", QDateTime(), at(kT + 100), -1, { startedInside, startedBefore, endsInside, endedBefore } },
        { "no bounds, limited", QDateTime(), QDateTime(), 2, { finishedAfter, startsAfter } },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(localIds(m_backEnd.searchConversation({ me }, { item.from, item.to }, item.limit)), item.found);
    }
}

TEST_F(Reads, SearchListsAConversationOncePerSearchedMember)
{
    m_backEnd.open(m_path);
    Buddy const me = buddy("100");
    Buddy const you = buddy("200");
    quint64 const both = m_backEnd.insertConversation(conversation({ me, you }, kT));
    // Each searched talker brings its own hit and repeats are not merged, so one conversation with
    // two searched members is listed twice. An empty set of talkers finds nothing, rather than
    // everything.
    EXPECT_EQ(localIds(m_backEnd.searchConversation({ me, you }, {}, 0)), (QList<quint64> { both, both }));
    EXPECT_TRUE(m_backEnd.searchConversation({}, {}, 0).isEmpty());

    // An address searched for is registered, though nothing is found for it.
    EXPECT_TRUE(m_backEnd.searchConversation({ buddy("new") }, {}, 0).isEmpty());
    // The search has a side effect: it adds a row to Talkers.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Talkers WHERE Uin='new'")).toInt(), 1);
}

} // namespace
