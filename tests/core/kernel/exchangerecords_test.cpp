/*
 * Checks how live message, conversation and talker objects are turned into the plain records of
 * the zyl namespace, which hold values and, for messages and conversations, a pointer back to the
 * live object. The fakes derive from the null kernel classes and answer from public fields or
 * constructor arguments, so a test sets up a fake, builds a record from it and compares the two.
 * Two tests keep a raw pointer to a fake beside its Ptr in order to change it later; that pointer
 * is good only while some Ptr, in a variable or inside a record, still holds the object.
 */
#include "support/fakes/null_contactlist.h"
#include "support/fakes/null_kernel.h"
#include "support/qt_printers.h"

#include <weftline/reference/iterator_impl.h>
#include <zyl/kernel/exchangerecords.h>

#include <gtest/gtest.h>

#include <QList>

namespace {

class CRecordTalker : public CNullTalker
{
public:
    CRecordTalker(QString a_uin, QString a_network)
        : m_buddy { a_uin, a_network }
    {
    }
    QString uin() const override { return m_buddy.uin; }
    Network network() const override { return Network(m_buddy.net); }
    Buddy buddy() const override { return m_buddy; }

private:
    Buddy m_buddy;
};

class CRecordConversation : public CNullConversation
{
public:
    // Any index type other than LocalIndex is answered with serverId.
    quint64 index(CacheIndexType a_type) const override { return a_type == LocalIndex ? localId : serverId; }
    Ptr<IIterator<ITalker>> talkersIterator() override
    {
        return _new_ptr<IIterator<ITalker>>(new CIteratorPtr<ITalker, QList<Ptr<ITalker>>>(talkers));
    }
    QDateTime begin() const override { return start; }
    QDateTime end() const override { return finish; }

    QList<Ptr<ITalker>> talkers;
    QDateTime start;
    QDateTime finish;
    quint64 localId = 0;
    quint64 serverId = 0;
};

// A message whose delivery state the test sets: "none", "later" or "now".
class CRecordMessage : public CNullMessage
{
public:
    // The two indexes differ so that a record which swapped them would fail the test.
    quint64 index(CacheIndexType a_type) const override { return a_type == LocalIndex ? 3 : 4; }
    Ptr<IConversation> conversation() override { return conv; }
    Ptr<ITalker> from() override { return sender; }
    Ptr<ITalker> to() override { return receiver; }
    QString text() const override { return "hi"; }
    QString formattedtext() const override { return "<p>hi</p>"; }
    QDateTime createdDate() const override { return created; }
    QDateTime deliveredDate() const override { return deliveredAt; }
    // A "later" message says true to delivered(false) and false to delivered(true); a "now"
    // message says true to both, and "none" to neither.
    bool delivered(bool a_immediately) const override { return a_immediately ? delivery == "now" : delivery != "none"; }

    // Sender and receiver differ in uin and in network, so mixing up either part shows in the
    // comparison.
    Ptr<ITalker> sender = _new_ptr<ITalker>(new CRecordTalker("1", "icq"));
    Ptr<ITalker> receiver = _new_ptr<ITalker>(new CRecordTalker("2", "mrim"));
    Ptr<IConversation> conv;
    QDateTime created = QDateTime::fromSecsSinceEpoch(1000, Qt::UTC);
    QDateTime deliveredAt;
    QString delivery = "none";
};

TEST(ExchangeRecordsTest, DefaultRecordsAreEmpty)
{
    zyl::Message const message;
    EXPECT_FALSE(message.fill);
    EXPECT_EQ(0, message.delivered);
    EXPECT_EQ(0, message.time);
    EXPECT_EQ(0u, message.serverId + message.localId);
    EXPECT_FALSE(message.object);
    EXPECT_FALSE(message.conversation.fill);
    EXPECT_TRUE(message.conversation.talkers.isEmpty());
    EXPECT_TRUE(message.conversation.dateStart.isNull());

    // A null conversation is valid input and must give the same unfilled record as the default
    // constructor.
    zyl::Conversation const fromNull { Ptr<IConversation>() };
    EXPECT_FALSE(fromNull.fill);
    EXPECT_FALSE(fromNull.object);
}

TEST(ExchangeRecordsTest, MessageRecordTakesEachFieldAndTheDeliveryStateInWholeSeconds)
{
    auto* const live = new CRecordMessage;
    Ptr<IMessage> const message = _new_ptr<IMessage>(live);
    // The 750 milliseconds are there to be dropped: the record stores whole seconds.
    QDateTime const noon(QDate(2024, 5, 1), QTime(12, 0, 0, 750), Qt::UTC);

    struct Case
    {
        char const* delivery;
        qint64 expected;
    };
    // The record folds two delivery questions and a date into one number: -1 for undelivered, 0
    // for delivered but not at once, otherwise the delivery time. The date is noon in all three
    // cases, so "later" giving 0 shows that the date counts only for an immediate delivery.
    Case const cases[] = { { "none", -1 }, { "later", 0 }, { "now", noon.toSecsSinceEpoch() } };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.delivery);
        live->delivery = each.delivery;
        live->deliveredAt = noon;
        EXPECT_EQ(each.expected, zyl::Message(message).delivered);
    }

    zyl::Message const record(message);
    EXPECT_EQ((Buddy { "1", "icq" }), record.from);
    EXPECT_EQ((Buddy { "2", "mrim" }), record.to);
    EXPECT_EQ("hi", record.text);
    EXPECT_EQ("<p>hi</p>", record.formattedText);
    EXPECT_EQ(1000, record.time);
    EXPECT_EQ(3u, record.localId);
    EXPECT_EQ(4u, record.serverId);
    EXPECT_TRUE(record.fill);
    EXPECT_EQ(message, record.object);
    // Without a conversation the message gets the empty record.
    EXPECT_FALSE(record.conversation.fill);
}

TEST(ExchangeRecordsTest, ConversationRecordKeepsOneEntryPerBuddyAndTheLiveObject)
{
    auto* const live = new CRecordConversation;
    Ptr<IConversation> conversation = _new_ptr<IConversation>(live);
    // The first two talkers are separate objects with equal buddies, so three talkers must shrink
    // to two set entries. The third shares the uin and differs only by network, which is enough to
    // keep it.
    live->talkers = { _new_ptr<ITalker>(new CRecordTalker("1", "icq")),
        _new_ptr<ITalker>(new CRecordTalker("1", "icq")), _new_ptr<ITalker>(new CRecordTalker("1", "mrim")) };
    live->start = QDateTime::fromSecsSinceEpoch(10, Qt::UTC);
    live->localId = 5;

    zyl::Conversation record(conversation);
    EXPECT_TRUE(record.fill);
    EXPECT_EQ(live->start, record.dateStart);
    EXPECT_TRUE(record.dateFinish.isNull());
    EXPECT_EQ((QSet<Buddy> { { "1", "icq" }, { "1", "mrim" } }), record.talkers);
    EXPECT_EQ(5u, record.localId);
    EXPECT_EQ(0u, record.serverId);
    EXPECT_TRUE(record.ids.isEmpty());

    // A copy keeps the live object after the first record has let it go.
    zyl::Conversation const copy = record;
    record = zyl::Conversation();
    EXPECT_FALSE(record.object);
    // From here the copy holds the last Ptr to the conversation in this test, and it is what keeps
    // the raw pointer live usable below.
    conversation = Ptr<IConversation>();
    ASSERT_TRUE(copy.object);
    EXPECT_EQ(live->start, copy.object->begin());

    // An iterator over no talkers and a null iterator must both give an empty set.
    live->talkers.clear();
    EXPECT_TRUE(zyl::buddiesFromIterator(copy.object->talkersIterator()).isEmpty());
    EXPECT_TRUE(zyl::buddiesFromIterator(Ptr<IIterator<ITalker>>()).isEmpty());
}

TEST(ExchangeRecordsTest, TalkerRecordsCompareAndHashOnBothFields)
{
    // Talker takes the network first and the uin second, the reverse of Buddy. Of the four entries
    // one is a repeat, which leaves three.
    zyl::TalkersSet const set { { "icq", "1" }, { "icq", "1" }, { "mrim", "1" }, { "icq", "2" } };
    EXPECT_EQ(3, set.size());
    EXPECT_NE((zyl::Talker { "icq", "1" }), (zyl::Talker { "mrim", "1" }));

    // The fake is built as uin "7", network "mrim", so the record must swap the order to match the
    // Talker below.
    zyl::Talker const fromLive(Ptr<ITalker const>(_new_ptr<ITalker>(new CRecordTalker("7", "mrim"))));
    EXPECT_EQ((zyl::Talker { "mrim", "7" }), fromLive);
    EXPECT_STREQ("zyl::TalkersSet", QMetaType::typeName(qMetaTypeId<zyl::TalkersSet>()));
}

} // namespace
