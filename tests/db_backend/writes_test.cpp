/*
 * Checks what the back end writes for conversations, messages and talkers, and what it refuses to
 * write. Inserting a conversation or message first looks for a row with the same server id and
 * returns that row's id instead of adding a duplicate. A message also feeds its conversation: it
 * adds its two talkers as members and may move the end time. Talkers get one row each and are
 * served from a cache afterwards, so some checks go to the file directly and one uses a second
 * back end.
 */
#include "fakes/backend_fixture.h"
#include "support/assertion.h"

namespace {

using historyFiles::exec;

using Writes = BackEndTest;

TEST_F(Writes, ConversationGetsARowUnlessItsServerIdIsStored)
{
    m_backEnd.open(m_path);
    Buddy const me = buddy("100");
    Buddy const you = buddy("200");
    quint64 const plain = m_backEnd.insertConversation(conversation({ me, you }, 1000000000));
    quint64 const fromService = m_backEnd.insertConversation(conversation({ me }, 1000000100, 0, 77));
    zyl::Conversation again = conversation({ buddy("300") }, 1000000200, 0, 77);
    // The repeat with server id 77 returns the existing row and leaves its start at 1000000100,
    // but its talker 300 still joins the members, as checked below.
    EXPECT_EQ(m_backEnd.insertConversation(again), fromService);

    EXPECT_NE(plain, fromService);
    // A conversation that arrives with a server id starts with Sync 1, a local one with Sync 0.
    // The missing server id is read as -1.
    EXPECT_EQ(rows(QStringLiteral("SELECT Id, Start, Finish, IFNULL(ServerId, -1), ServerSent, Sync FROM "
                                  "Conversations ORDER BY Id")),
        (QList<QVariantList> { { plain, 1000000000, 0, -1, 0, 0 }, { fromService, 1000000100, 0, 77, 0, 1 } }));
    EXPECT_EQ(m_backEnd.getConversationMembers(fromService), (QSet<Buddy> { me, buddy("300") }));
    EXPECT_EQ(m_backEnd.getConversationMembers(plain), (QSet<Buddy> { me, you }));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Talkers")).toInt(), 3);
}

TEST_F(Writes, ConversationEndAtOrBefore1977IsRefusedBeforeAnyWrite)
{
    m_backEnd.open(m_path);
    // The limit itself is refused: 223456789 fails and 223456790 is accepted further down. A
    // finish of 0 passes in the other tests, where it stands for a conversation without an end.
    std::string const refused
        = failedAssertion([&] { m_backEnd.insertConversation(conversation({ buddy("100") }, 223456700, 223456789)); });
    EXPECT_EQ(refused.rfind("assert \"finish > kEarliestFinish\"", 0), 0u) << refused;
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Conversations")).toInt(), 0);
    // The assertion has to come before talkers are registered, or a refused conversation would
    // leave a talker row behind.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Talkers")).toInt(), 0);

    quint64 const id = m_backEnd.insertConversation(conversation({ buddy("100") }, 223456700, 223456790));
    EXPECT_EQ(value(QStringLiteral("SELECT Finish FROM Conversations WHERE Id=%1").arg(id)).toLongLong(), 223456790);
}

// A bad plain text is stored with "?" for each bad character; the search
// text is made from the text as received.
TEST_F(Writes, MessageStoresItsTextsAndMovesTheConversationEnd)
{
    m_backEnd.open(m_path);
    Buddy const me = buddy("100");
    Buddy const you = buddy("200", "mailru");
    quint64 const conv = m_backEnd.insertConversation(conversation({ me }, 1000000000, 1000000010, 5));
    // Sync is set by hand so that a reset to 0 by the insert becomes visible.
    exec(m_path, { QStringLiteral("UPDATE Conversations SET Sync=1") });

    // The control character makes the stored text "a?b", while the search text is the upper-cased
    // original with the character kept. The time 1000000500 is past the end 1000000010, so Finish
    // moves there and Sync drops to 0.
    quint64 const first = m_backEnd.insertMessage(message(conv, me, you, QStringLiteral("a\u0001b"), 1000000500));
    EXPECT_EQ(rows(QStringLiteral("SELECT PlainText, Content, SearchData, Type, ConversationId, Sent FROM Messages "
                                  "WHERE Id=%1")
                       .arg(first)),
        (QList<QVariantList> { { QStringLiteral("a?b"), QStringLiteral(""), QStringLiteral("A\u0001B"),
            QStringLiteral("text"), conv, 1000000500 } }));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT Finish, Sync FROM Conversations")), (QList<QVariantList> { { 1000000500, 0 } }));

    exec(m_path, { QStringLiteral("UPDATE Conversations SET Sync=1") });
    // This message is older than the current end, 1000000400 against 1000000500, so neither Finish
    // nor Sync changes.
    m_backEnd.insertMessage(message(conv, you, me, QStringLiteral("earlier"), 1000000400));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT Finish, Sync FROM Conversations")), (QList<QVariantList> { { 1000000500, 1 } }));
    // The two talkers became members once; the second message added none.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM ConversationMemebers")).toInt(), 2);
    EXPECT_EQ(m_backEnd.getConversationMembers(conv), (QSet<Buddy> { me, you }));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Talkers")).toInt(), 2);
}

// A file whose row ids passed 2^31 (or 2^32) ties a new message to the
// conversation just made, not to one its low bits name.
TEST_F(Writes, IdsPast32BitsReachTheMessagesConversation)
{
    m_backEnd.open(m_path);
    // The second start value is 4294967298, so the new conversation gets 4294967299, whose low 32
    // bits are just 3. The first gives 2147483653, which turns negative in a signed 32-bit
    // integer.
    for (qint64 const last : { (qint64(1) << 31) + 4, (qint64(1) << 32) + 2 }) {
        // SQLite normally gives a new row the highest id plus one, so one row with a chosen id
        // moves the whole sequence up.
        exec(m_path,
            { QStringLiteral("INSERT INTO Conversations(id, start, finish) VALUES (%1, 1000000000, 0)").arg(last) });
        quint64 const conv = m_backEnd.insertConversation(conversation({ buddy("100") }, 1000000100));
        EXPECT_EQ(conv, quint64(last + 1));
        quint64 const msg
            = m_backEnd.insertMessage(message(conv, buddy("100"), buddy("200"), QStringLiteral("x"), 1000000200));
        EXPECT_EQ(
            value(QStringLiteral("SELECT ConversationId FROM Messages WHERE Id=%1").arg(msg)).toLongLong(), last + 1);
        // Reading the message back checks the other direction, since the id could also be cut
        // short on its way out of the file.
        EXPECT_EQ(m_backEnd.getMessages({ msg, 0 }).conversation.localId, conv);
        EXPECT_EQ(m_backEnd.getConversationMembers(conv), (QSet<Buddy> { buddy("100"), buddy("200") }));
    }
}

TEST_F(Writes, StoredMessageIsFoundByItsIdsAndOnlyTakesAServerId)
{
    m_backEnd.open(m_path);
    Buddy const me = buddy("100");
    quint64 const conv = m_backEnd.insertConversation(conversation({ me }, 1000000000));
    zyl::Message fromService = message(conv, me, buddy("200"), QStringLiteral("first"), 1000000100);
    fromService.serverId = 40;
    quint64 const stored = m_backEnd.insertMessage(fromService);

    zyl::Message changed = message(conv, buddy("300"), me, QStringLiteral("other"), 1000000900);
    changed.serverId = 40;
    // The match is by server id 40 alone. Talkers, text and time of the second message differ, and
    // none of the stored values checked here changes.
    EXPECT_EQ(m_backEnd.insertMessage(changed), stored);
    EXPECT_EQ(rows(QStringLiteral("SELECT PlainText, Sent FROM Messages")),
        (QList<QVariantList> { { QStringLiteral("first"), 1000000100 } }));

    // With a local id set, the insert becomes an update of the server id from 40 to 41. The text
    // passed along is ignored.
    zyl::Message known = message(conv, me, me, QStringLiteral("ignored"), 1);
    known.localId = stored;
    known.serverId = 41;
    EXPECT_EQ(m_backEnd.insertMessage(known), stored);
    EXPECT_EQ(rows(QStringLiteral("SELECT ServerId, PlainText FROM Messages")),
        (QList<QVariantList> { { 41, QStringLiteral("first") } }));
}

TEST_F(Writes, MessagePreconditionsFailBeforeAnyWrite)
{
    m_backEnd.open(m_path);
    // The two cases go through different entry points: addMessage checks the fill flag,
    // insertMessage checks that the conversation id is not 0.
    zyl::Message empty = message(1, buddy("1"), buddy("2"), QStringLiteral("x"), 1);
    empty.fill = false;
    EXPECT_EQ(failedAssertion([&] { m_backEnd.addMessage(empty); }).rfind("assert \"a_msg.fill\"", 0), 0u);
    zyl::Message orphan = message(0, buddy("1"), buddy("2"), QStringLiteral("x"), 1);
    EXPECT_EQ(failedAssertion([&] { m_backEnd.insertMessage(orphan); }).rfind("assert \"convId != 0\"", 0), 0u);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Messages")).toInt(), 0);
}

TEST_F(Writes, TalkerRegistryServesRepeatsFromItsCache)
{
    m_backEnd.open(m_path);
    Buddy const digits = buddy("00123");
    quint64 const id = m_backEnd.buddyIdInDB(digits);
    EXPECT_EQ(m_backEnd.buddyIdInDB(digits), id);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Talkers")).toInt(), 1);
    // Id 0 and an id without a row both give a default Buddy instead of an error.
    EXPECT_EQ(m_backEnd.buddyFromDB(0), Buddy());
    EXPECT_EQ(m_backEnd.buddyFromDB(99), Buddy());
    // The leading zeros survive here because the answer comes from the cache filled by
    // buddyIdInDB, not from the file.
    EXPECT_EQ(m_backEnd.buddyFromDB(int(id)), digits);

    // A uin of digits has numeric affinity in the file: another back end
    // reads it without its leading zeros.
    m_backEnd.close();
    // The back end keeps working with this object through the pointer, so it is declared first and
    // thereby destroyed last.
    CopyLogger owner;
    NHistory::db::CBackEnd other(&owner);
    other.open(m_path);
    EXPECT_EQ(other.buddyFromDB(int(id)), buddy("123"));
    other.close();
}

} // namespace
