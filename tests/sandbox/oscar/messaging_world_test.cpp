/*
 * Follows messages and authorisation answers from one signed-on client through the BOS server to
 * another user. The recipient may be unknown, offline, online or one who answers sums, and each
 * case has its own outcome: an error, storage, delivery or an automatic reply. Tests change
 * m_world or the messaging clock before the traffic that depends on it, then wait for a SNAC
 * before they look at the server's state. That wait runs the event loop, without which the servers
 * would not have handled the request.
 */
#include "sandbox/oscar/standintest.h"
#include "support/qt_printers.h"

#include "coders/authorisationcoders.h"
#include "coders/icqsendmessagecoder.h"
#include "coders/simplesnaccoder.h"

#include <QTextCodec>

#include <gtest/gtest.h>

namespace {

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;
using Packet = CStandInClient::Packet;

class MessagingWorldTest : public StandInTest
{
protected:
    // A 04/06 of a_text to a_uin with request id a_requestId.
    static void sendText(CStandInClient& a_client, QString const& a_uin, QString const& a_text, unsigned a_requestId)
    {
        std::unique_ptr<Packet> const message = a_client.packet(2, 0x0004, 0x0006, a_requestId);
        // The message cookie is the request id widened to 64 bits, so texts sent with different
        // ids have different cookies.
        message->appendValue(quint64(a_requestId), NValues::Cookie);
        message->appendValue(a_uin, NValues::Uin);
        // Called this way, the codec puts a byte order mark first: "hi" becomes six bytes, two for
        // the mark and four for the text.
        message->appendValue(QTextCodec::codecForName("UTF-16BE")->fromUnicode(a_text), NValues::MessageText);
        a_client.write<CIcqSendMessageCoder>(*message);
    }

    static unsigned requestIdOf(Packet const& a_packet)
    {
        return a_packet.value<_SNAC_HEADER>(NValues::SnacHeader).requestId;
    }
};

TEST_F(MessagingWorldTest, AMessageToAnUnknownUserIsRefusedUnderItsRequestId)
{
    std::unique_ptr<CStandInClient> const alice = signedOn(QStringLiteral("100001"), QStringLiteral("secret1"));
    ASSERT_TRUE(alice);
    sendText(*alice, QStringLiteral("999999"), QStringLiteral("hi"), 11);
    std::unique_ptr<Packet> const refusal = alice->waitForSnac(0x0004, 0x0001);
    ASSERT_TRUE(refusal);
    // The error carries the request id of the refused message, 11, which is how a sender can tell
    // which text failed.
    EXPECT_EQ(11u, requestIdOf(*refusal));
    EXPECT_TRUE(m_bos.messaging().stored().isEmpty());
}

TEST_F(MessagingWorldTest, AMessageToAnOfflineUserIsStoredAndDeliveredOnce)
{
    // A fixed clock makes the stored time predictable; the same 1234 is expected in the delivered
    // message below.
    m_bos.messaging().setClock([] { return 1234u; });
    std::unique_ptr<CStandInClient> const alice = signedOn(QStringLiteral("100001"), QStringLiteral("secret1"));
    ASSERT_TRUE(alice);
    sendText(*alice, QStringLiteral("100002"), QStringLiteral("later"), 12);
    // Waiting for 04/0C ensures the server has handled the text before stored() is read.
    std::unique_ptr<Packet> const taken = alice->waitForSnac(0x0004, 0x000C);
    ASSERT_TRUE(taken);
    EXPECT_EQ(12u, requestIdOf(*taken));
    ASSERT_EQ(1, m_bos.messaging().stored().size());

    std::unique_ptr<CStandInClient> const bob = signedOn(QStringLiteral("100002"), QStringLiteral("12345678"));
    ASSERT_TRUE(bob);
    // 04/10 asks for the stored texts. They come as 04/07 messages, and 04/17 closes the batch.
    bob->write<CSimpleSnacCoder>(*bob->packet(2, 0x0004, 0x0010, 13));
    std::unique_ptr<Packet> const stored = bob->waitForSnac(0x0004, 0x0007);
    ASSERT_TRUE(stored);
    EXPECT_EQ(QStringLiteral("100001"), stored->value<QString>(NValues::Uin));
    EXPECT_EQ(1234u, stored->value<unsigned int>(NValues::Timestamp));
    // The expected bytes include the byte order mark that sendText() sent, as storage keeps the
    // text's bytes unchanged.
    EXPECT_EQ(QTextCodec::codecForName("UTF-16BE")->fromUnicode(QStringLiteral("later")),
        stored->value<QByteArray>(NValues::MessageText));
    // Taking the first closing 04/17 off the queue here lets the next one waited for belong to
    // request 14.
    ASSERT_TRUE(bob->waitForSnac(0x0004, 0x0017));

    bob->write<CSimpleSnacCoder>(*bob->packet(2, 0x0004, 0x0010, 14));
    std::unique_ptr<Packet> const next = bob->waitForSnac(0x0004, 0x0017);
    ASSERT_TRUE(next);
    EXPECT_EQ(14u, requestIdOf(*next)) << "no stored message is delivered twice";
}

TEST_F(MessagingWorldTest, AnAnswerToAnAuthorisationRequestReachesTheAskerAndClearsItsMark)
{
    // Entry 1 is 100002 in the Friends group. The reference is read again after the servers have
    // run, so it relies on the list entry being edited in place.
    sandbox::oscar::ListItem& bobItem = m_world.user(QStringLiteral("100001"))->list[1];
    // The mark is the mere presence of the tag, its value being empty. It is set before alice
    // signs on.
    bobItem.tlvs.insert(0x0066, QByteArray());
    std::unique_ptr<CStandInClient> const alice = signedOn(QStringLiteral("100001"), QStringLiteral("secret1"));
    std::unique_ptr<CStandInClient> const bob = signedOn(QStringLiteral("100002"), QStringLiteral("12345678"));
    ASSERT_TRUE(alice && bob);
    std::unique_ptr<Packet> const answer = bob->packet(2, 0x0013, 0x001A, 15);
    answer->appendValue(QStringLiteral("100001"), NValues::Uin);
    // The cast decides the type stored in the packet; a plain 1 would go in as an int.
    answer->appendValue(static_cast<unsigned char>(1), NValues::Params);
    answer->appendValue(QStringLiteral("ok"), NValues::MessageText);
    bob->write<CPleaseAutorizeCoder>(*answer);
    // The answer has reached alice by the time the mark is checked, so the server has already
    // processed it.
    ASSERT_TRUE(alice->waitForSnac(0x0013, 0x001B));
    EXPECT_FALSE(bobItem.tlvs.contains(0x0066));
}

// The demo's stranger passes the client's anti-spam question, offline or
// not; a text without a sum gets no answer.
TEST_F(MessagingWorldTest, AUserWhoAnswersSumsRepliesWithTheSumAlone)
{
    m_world.user(QStringLiteral("100002"))->answersSums = true;
    std::unique_ptr<CStandInClient> const alice = signedOn(QStringLiteral("100001"), QStringLiteral("secret1"));
    ASSERT_TRUE(alice);
    // This text holds no sum. Were it answered, that reply would arrive first, and the wait below
    // would return it instead of the sum.
    sendText(*alice, QStringLiteral("100002"), QStringLiteral("Please add me"), 21);
    sendText(*alice, QStringLiteral("100002"),
        QStringLiteral(
            "Ответьте на вопрос:\nВычислить 3 + 1 + 12 + 2 (в ответе должно получиться число)\nУ Вас 5 попыток"),
        22);
    std::unique_ptr<Packet> const answer = alice->waitForSnac(0x0004, 0x0007);
    ASSERT_TRUE(answer);
    EXPECT_EQ(QStringLiteral("100002"), answer->value<QString>(NValues::Uin));
    // 3 + 1 + 12 + 2 gives 18, and the reply is those two digits as plain single-byte text.
    EXPECT_EQ(QByteArray("18"), answer->value<QByteArray>(NValues::MessageText));
    EXPECT_TRUE(m_bos.messaging().stored().isEmpty()) << "he is reachable, nothing waits for him";
}

} // namespace
