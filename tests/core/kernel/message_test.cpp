/*
 * Checks a message on its own: direction, delivery state, indexes, size, conversation and
 * conversion to MIME bytes. The messages are built directly on a pool over a null core, so no
 * contact list, plug-in or filter takes part. live() states the direction outright, while stored()
 * passes a sender and delivery data, from which the message must work out the rest.
 */
#include "conversation.h"
#include "message.h"
#include "messagepool/messagepool.h"
#include "sequence/outcome.h"
#include "support/fakes/null_contactlist.h"
#include "support/fakes/null_kernel.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"

#include <weftline/logger/levels.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

QString const kInternal = QStringLiteral("<mm><p>ab</p></mm>");

class MessageTest : public ::testing::Test
{
protected:
    // Registered under the name used in the signal's signature, so that QSignalSpy can store an
    // argument of this type.
    MessageTest() { qRegisterMetaType<ConversationPtr>("ConversationPtr"); }

    Ptr<NKernel::CMessage> live(bool a_incoming)
    {
        return _new_ptr(new NKernel::CMessage(pool, kInternal, "ab", a_incoming, QDateTime::currentDateTime()));
    }
    // Takes no direction: a null a_from gives an incoming message, an account gives an outgoing
    // one.
    Ptr<NKernel::CMessage> stored(Ptr<ITalker> const& a_from, bool a_delivered, bool a_immediately)
    {
        return _new_ptr(new NKernel::CMessage(pool, a_from, Ptr<ITalker>(), QDateTime::currentDateTime(), a_delivered,
            a_immediately, QDateTime::fromSecsSinceEpoch(5, Qt::UTC), kInternal, "ab"));
    }

    Ptr<IZylCore> core = _new_ptr<IZylCore>(new CNullZylCore);
    Ptr<NKernel::CMessagePool> pool = _new_ptr(new NKernel::CMessagePool(core));
};

TEST_F(MessageTest, DirectionComesFromTheSenderOrTheConstructor)
{
    EXPECT_TRUE(stored(Ptr<ITalker>(), false, false)->isIncoming());
    Ptr<NKernel::CMessage> const outgoing = stored(_new_ptr<ITalker>(new CNullAccount), false, false);
    EXPECT_TRUE(outgoing->isOutgoing());
    EXPECT_FALSE(outgoing->isIncoming());
    EXPECT_EQ(IMessage::MessageFlags(IMessage::Outgoing), outgoing->messageFlags());
    EXPECT_TRUE(live(true)->isIncoming());
    EXPECT_TRUE(live(false)->isOutgoing());
    EXPECT_EQ("text", live(true)->type());
}

TEST_F(MessageTest, DeliveryStateAndIds)
{
    Ptr<NKernel::CMessage> const undelivered = stored(Ptr<ITalker>(), false, true);
    // stored() always passes a delivery date, but it must not show while the message is
    // undelivered.
    EXPECT_TRUE(undelivered->deliveredDate().isNull());
    EXPECT_FALSE(undelivered->delivered(false));

    Ptr<NKernel::CMessage> const message = live(true);
    message->setDelivered(true, false);
    EXPECT_TRUE(message->delivered(false));
    // Asking with true means delivered immediately, which is narrower than delivered at all.
    EXPECT_FALSE(message->delivered(true));
    message->setDelivered(true, true);
    EXPECT_TRUE(message->delivered(false));
    EXPECT_TRUE(message->delivered(true));
    // Undelivered but immediate is a contradiction and raises the assertion; 21 is the length of
    // the expected beginning.
    EXPECT_EQ("assert \"!immediately\"", assertionText([&] { message->setDelivered(false, true); }).substr(0, 21));
    // The call that raised the assertion has still cleared the delivered state.
    EXPECT_FALSE(message->delivered(false));

    EXPECT_FALSE(message->isArchived());
    // A local index is what makes the message archived; the server index stays 0.
    message->setIndex(LocalIndex, 7);
    EXPECT_TRUE(message->isArchived());
    EXPECT_TRUE(message->messageFlags() & IMessage::Archived);
    EXPECT_EQ(0u, message->index(ServerIndex));

    // Both texts count on top of the fixed 92: 2 characters of "ab" and 18 of kInternal make 112.
    EXPECT_EQ(92 + 2 + kInternal.size(), message->size());
    EXPECT_EQ(92, _new_ptr(new NKernel::CMessage(pool, "", "", true, QDateTime()))->size());
}

TEST_F(MessageTest, ConversationGainsTheContactTalkers)
{
    Ptr<ITalker> const contact = _new_ptr<ITalker>(new CNullContact);
    Ptr<NKernel::CMessage> const message = live(true);
    message->setFrom(contact);
    message->setTo(_new_ptr<ITalker>(new CNullAccount));
    Ptr<NKernel::CConversation> const conversation
        = _new_ptr(new NKernel::CConversation(pool, QDateTime::currentDateTime(), {}));
    // Created before setConversation, as a spy records only what is emitted during its lifetime.
    QSignalSpy announced(pool.get(), SIGNAL(conversationTalkersChanged(ConversationPtr)));

    message->setConversation(conversation);
    EXPECT_EQ(Ptr<IConversation>(conversation), message->conversation());
    EXPECT_EQ(conversation, message->_conversation());
    EXPECT_EQ(1, announced.count());
    // The message has two ends, but only the contact joins; the account is not counted as a
    // talker.
    EXPECT_EQ(1, conversation->talkersIterator()->count());
}

TEST_F(MessageTest, MimeBytesCarryNoByteOrderMark)
{
    Ptr<NKernel::CMessage> const message = live(false);
    message->setTo(_new_ptr<ITalker>(new CNullContact));
    // Empties the log so that the warnings counted below come from the three conversions alone.
    logRecords().take();

    EXPECT_EQ(kInternal.toUtf8(), message->toMimeType("text/richtext", "UTF-8"));
    // The explicit length 4 is needed because the bytes contain zeros, at which a plain C string
    // would end after "a".
    EXPECT_EQ(QByteArray("a\0b\0", 4), message->toMimeType("text/plain", "UTF-16LE"));
    // The kind is compared exactly: capitals leave the text as it is.
    EXPECT_EQ(kInternal.toUtf8(), message->toMimeType("TEXT/PLAIN", "UTF-8"));
    // Without a smiles plug-in the text still goes, with one warning a call.
    EXPECT_EQ(3u, logRecords().take(mlog::LL_WARN).size());

    Ptr<NKernel::CMessage> const cyrillic
        = _new_ptr(new NKernel::CMessage(pool, "<mm><p>Привет</p></mm>", "Привет", false, QDateTime()));
    // Text the charset cannot express gives an empty result, not a partly converted one.
    EXPECT_TRUE(cyrillic->toMimeType("text/plain", "ISO-8859-1").isEmpty());
    // An unknown charset is a caller's error and raises an assertion, unlike text that does not
    // fit a known one.
    EXPECT_EQ(
        "assert \"cdc\"", assertionText([&] { message->toMimeType("text/plain", "no such charset"); }).substr(0, 12));
}

TEST_F(MessageTest, SimpleMessagesDeriveTheirPlainText)
{
    // Given only the marked-up text, this constructor derives "ab" from it and sets the creation
    // date itself.
    Ptr<NKernel::CMessage> const simple = _new_ptr(new NKernel::CMessage(pool, kInternal, false));
    EXPECT_EQ("ab", simple->text());
    EXPECT_TRUE(simple->isOutgoing());
    EXPECT_FALSE(simple->createdDate().isNull());
}

} // namespace
