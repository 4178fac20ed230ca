/*
 * Checks how the back end hands rows out to the service and takes the answers back. Rows are
 * inserted locally, a get...ForSync call picks a limited batch and marks it as sent, and a sync...
 * call then stores the server id or cancels the hand-out. The tests read the columns straight from
 * the file, because the marks decide what the next batch holds. A message can go out once its
 * conversation has a server id, so conversations are answered first.
 */
#include "fakes/backend_fixture.h"
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>

namespace {

using historyFiles::exec;

using Sync = BackEndTest;

// The rows go in as kT, kT + 20, kT + 10, so neither insertion order nor id order could give the
// expected result. With a limit of 2 the first batch is kT + 20 and kT + 10, the second is kT
// alone, and the third is empty because the marks persist between calls.
TEST_F(Sync, ConversationsAreHandedOutLatestStartFirstAndOnce)
{
    m_backEnd.open(m_path);
    Buddy const me = buddy("100");
    quint64 const oldest = m_backEnd.insertConversation(conversation({ me }, kT));
    quint64 const latest = m_backEnd.insertConversation(conversation({ me }, kT + 20));
    quint64 const middle = m_backEnd.insertConversation(conversation({ me }, kT + 10));

    QList<zyl::Conversation> const first = m_backEnd.getConversationsForSync(2);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0].localId, latest);
    EXPECT_EQ(first[1].localId, middle);
    EXPECT_EQ(first[0].talkers, QSet<Buddy> { me });
    EXPECT_EQ(
        rows(QStringLiteral("SELECT ServerSent, Sync FROM Conversations WHERE Id IN (%1, %2)").arg(latest).arg(middle)),
        (QList<QVariantList> { { 1, 1 }, { 1, 1 } }));

    QList<zyl::Conversation> const second = m_backEnd.getConversationsForSync(2);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0].localId, oldest);
    EXPECT_TRUE(m_backEnd.getConversationsForSync(2).isEmpty());
}

// Both the hand-out select and the Messages table text compare with the
// word text in double quotes: this runs them on real rows.
TEST_F(Sync, UnsendableMessageIsMarkedNeverToSendAndHoldsNothingBack)
{
    m_backEnd.open(m_path);
    Buddy const me = buddy("100");
    Buddy const you = buddy("200");
    quint64 const conv = m_backEnd.insertConversation(conversation({ me, you }, kT, 0, 30));
    // This conversation has no server id, so its message is held back although kT + 9 is the
    // latest time in the table.
    quint64 const waiting = m_backEnd.insertConversation(conversation({ me, you }, kT));
    m_backEnd.insertMessage(message(waiting, me, you, QStringLiteral("waits for its conversation"), kT + 9));
    quint64 const broken = m_backEnd.insertMessage(message(conv, me, you, QStringLiteral("broken"), kT + 3));
    // The text is nulled behind the back end's back, since the row has to exist first and then
    // become unreadable as a message.
    exec(m_path, { QStringLiteral("UPDATE Messages SET PlainText=NULL WHERE Id=%1").arg(broken) });
    quint64 const older = m_backEnd.insertMessage(message(conv, me, you, QStringLiteral("older"), kT + 1));
    quint64 const newer = m_backEnd.insertMessage(message(conv, you, me, QStringLiteral("newer"), kT + 2));
    logRecords().take();

    // The broken row at kT + 3 sorts first and uses up one of the two places, so the batch returns
    // one message, the one at kT + 2, and the one at kT + 1 waits for the next call.
    QList<zyl::Message> const handed = m_backEnd.getMessagesForSync(2);
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0].localId, newer);
    EXPECT_EQ(handed[0].conversation.serverId, 30u);
    EXPECT_EQ(handed[0].text, QStringLiteral("newer"));
    std::vector<std::wstring> const warnings = logRecords().take(mlog::LL_WARN);
    ASSERT_EQ(warnings.size(), 1u);
    // The spaces around the id keep a short id from matching inside a longer number.
    EXPECT_NE(warnings.front().find(L"message " + std::to_wstring(broken) + L" "), std::wstring::npos);

    QList<zyl::Message> const next = m_backEnd.getMessagesForSync(2);
    ASSERT_EQ(next.size(), 1);
    EXPECT_EQ(next[0].localId, older);
    EXPECT_TRUE(m_backEnd.getMessagesForSync(2).isEmpty());
    // A ServerSent of 2 keeps the row out of later batches, unlike 0, which makes it eligible
    // again.
    EXPECT_EQ(value(QStringLiteral("SELECT ServerSent FROM Messages WHERE Id=%1").arg(broken)).toInt(), 2);
}

TEST_F(Sync, AnswersStoreTheServerIdOrCancelTheHandOut)
{
    m_backEnd.open(m_path);
    Buddy const me = buddy("100");
    quint64 const conv = m_backEnd.insertConversation(conversation({ me }, kT));
    m_backEnd.getConversationsForSync(1);
    // A server id of 0 means the service gave none: ServerSent returns to 0 while ServerId stays
    // null, which IFNULL shows as -1.
    EXPECT_EQ(m_backEnd.syncConversation({ conv, 0 }), 0u);
    EXPECT_EQ(rows(QStringLiteral("SELECT ServerSent, Sync, IFNULL(ServerId, -1) FROM Conversations")),
        (QList<QVariantList> { { 0, 1, -1 } }));
    EXPECT_EQ(m_backEnd.syncConversation({ conv, 70 }), 0u);
    EXPECT_EQ(rows(QStringLiteral("SELECT ServerSent, Sync, ServerId FROM Conversations")),
        (QList<QVariantList> { { 0, 1, 70 } }));

    // The message is added after the conversation received id 70, otherwise the batch below would
    // be empty.
    quint64 const msg = m_backEnd.insertMessage(message(conv, me, me, QStringLiteral("x"), kT + 1));
    ASSERT_EQ(m_backEnd.getMessagesForSync(5).size(), 1);
    EXPECT_EQ(m_backEnd.syncMessage({ msg, 0 }), 0u);
    EXPECT_EQ(value(QStringLiteral("SELECT ServerSent FROM Messages")).toInt(), 0);
    ASSERT_EQ(m_backEnd.getMessagesForSync(5).size(), 1);
    EXPECT_EQ(m_backEnd.syncMessage({ msg, 80 }), 0u);
    EXPECT_EQ(value(QStringLiteral("SELECT ServerId FROM Messages")).toInt(), 80);
    EXPECT_TRUE(m_backEnd.getMessagesForSync(5).isEmpty());
}

// No local row is ever removed for the service's answer.
TEST_F(Sync, ServerIdHeldByAnotherRowLeavesBothRows)
{
    m_backEnd.open(m_path);
    Buddy const me = buddy("100");
    quint64 const holder = m_backEnd.insertConversation(conversation({ me }, kT, 0, 70));
    quint64 const asked = m_backEnd.insertConversation(conversation({ me }, kT + 1));
    quint64 const kept = m_backEnd.insertMessage(message(holder, me, me, QStringLiteral("kept"), kT + 2));
    zyl::Message other = message(holder, me, me, QStringLiteral("other"), kT + 3);
    other.serverId = 90;
    quint64 const otherId = m_backEnd.insertMessage(other);
    logRecords().take();

    // Both answers name an id that another row already holds. The calls still return 0, the asking
    // rows keep a null ServerId, and each refusal shows up as one error line.
    EXPECT_EQ(m_backEnd.syncConversation({ asked, 70 }), 0u);
    EXPECT_EQ(m_backEnd.syncMessage({ kept, 90 }), 0u);

    EXPECT_EQ(rows(QStringLiteral("SELECT Id, IFNULL(ServerId, -1) FROM Conversations ORDER BY Id")),
        (QList<QVariantList> { { holder, 70 }, { asked, -1 } }));
    EXPECT_EQ(rows(QStringLiteral("SELECT Id, IFNULL(ServerId, -1) FROM Messages ORDER BY Id")),
        (QList<QVariantList> { { kept, -1 }, { otherId, 90 } }));
    EXPECT_EQ(logRecords().take(mlog::LL_ERROR).size(), 2u);
}

} // namespace
