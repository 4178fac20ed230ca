/*
 * Drives the message factory through its ways of making a message: incoming, outgoing, simple,
 * archived, imported and request. The tests mainly tell these apart by their side effects, read
 * from three places: the messageCreated spy on the pool, the list of uins the world records as
 * sent to, and the log. Each test of the fixture gets its own MessageWorld, one contact with uin
 * "10" and a spy already listening, so counts start from zero. The last test builds its own worlds
 * because it needs them without working smiles.
 */
#include "conversation.h"
#include "core/kernel/fakes/message_world.h"
#include "core/kernel/fakes/recording_filter.h"
#include "message.h"
#include "request.h"
#include "support/qt_printers.h"
#include "support/recording_sink.h"

#include <weftline/logger/levels.h>
#include <weftline/sequence/check_exception.h>
#include <zyl/kernel/exchangerecords.h>
#include <zyl/kernel/iconversationfactory.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The smile carries its code ":)" in the attribute and the word "smile" as its content. Which of
// the two ends up in the plain text tells whether a smiles table was used.
QString const kSmiling = QStringLiteral("<mm><p>a<sm v=\":)\">smile</sm></p></mm>");

class MessageFactoryTest : public testing::Test
{
protected:
    MessageFactoryTest() { qRegisterMetaType<MessagePtr>("MessagePtr"); }

    // The formatted text is the same for each call, while the plain text defaults to "a" without
    // the smile, so text() reveals whether the given plain text was kept or rebuilt.
    Ptr<IMessage> incoming(bool a_delayed, QString const& a_text = QStringLiteral("a"))
    {
        return m_world.factory().createIncoming(
            Ptr<IContact>(m_contact), kSmiling, a_text, QDateTime::currentDateTime(), a_delayed, CFlagsContainer());
    }

    // Members are initialised in the order of declaration, and both the contact and the spy are
    // made from m_world, so it has to stay first.
    MessageWorld m_world;
    Ptr<CScriptedContact> m_contact = m_world.newContact(QStringLiteral("10"));
    QSignalSpy m_created { &m_world.pool(), &NKernel::CMessagePool::messageCreated };
};

TEST_F(MessageFactoryTest, IncomingMessagesAreDeliveredAtOnceOrLater)
{
    // Taken before the message is made, so a delivery stamped during creation cannot be earlier.
    QDateTime const before = QDateTime::currentDateTime();
    Ptr<IMessage> const now = incoming(false);
    EXPECT_TRUE(now->delivered(true));
    EXPECT_GE(now->deliveredDate(), before);
    EXPECT_EQ(Ptr<ITalker>(m_contact), now->from());
    EXPECT_EQ(Ptr<ITalker>(m_world.account), now->to());

    Ptr<IMessage> const later = incoming(true);
    // A delayed message counts as delivered, but not at once, and therefore has no delivery date.
    EXPECT_TRUE(later->delivered(false));
    EXPECT_FALSE(later->delivered(true));
    EXPECT_TRUE(later->deliveredDate().isNull());
    EXPECT_EQ(2, m_created.count());
    EXPECT_TRUE(m_world.sends.isEmpty());
}

TEST_F(MessageFactoryTest, AnEmptyPlainTextIsWrittenWithTheContactsSmiles)
{
    // A plain text that is given is used as it stands, and the smiles are not consulted at all.
    EXPECT_EQ("a", incoming(false)->text());
    EXPECT_TRUE(m_world.smiles->asked().isEmpty());
    // The rebuilt text is one letter followed by the smile code, so cutting the first character
    // leaves ":)".
    EXPECT_EQ(":)", incoming(false, QString())->text().mid(1));
    EXPECT_EQ(QList<Ptr<ITalker>> { m_contact }, m_world.smiles->asked());
}

TEST_F(MessageFactoryTest, OptionsBecomeMessageFlags)
{
    // A rejecting filter keeps the pool from sending, so the flags are the
    // factory's alone.
    QStringList asked;
    Ptr<IZylMessageFilter> const stop = _new_ptr<IZylMessageFilter>(new CRecordingFilter("stop", 0, &asked, true));
    m_world.pool().addOutgoingFilter(stop);
    struct Case
    {
        int options;
        IMessage::MessageFlags flags;
    };
    // The option bits map one by one: 1 gives Immediately, 2 gives Direct and 3 gives both. Bit 4
    // adds no message flag, so the result is Outgoing alone.
    Case const cases[] = {
        { 0, {} },
        { 1, IMessage::Immediately },
        { 2, IMessage::Direct },
        { 3, IMessage::Immediately | IMessage::Direct },
        { 4, {} },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.options);
        Ptr<IMessage> const message = m_world.factory().createOutgoing(
            Ptr<IContact>(m_contact), kSmiling, IMessageFactory::CreateMessageFlags(c.options), CFlagsContainer());
        EXPECT_EQ(IMessage::Outgoing | c.flags, message->messageFlags());
    }
}

TEST_F(MessageFactoryTest, ExtraFlagsJoinTheDefaultSet)
{
    CFlagsContainer extra;
    extra.insert(QStringLiteral("antispam"));
    Ptr<IMessage> const message = m_world.factory().createOutgoing(
        Ptr<IContact>(m_contact), kSmiling, IMessageFactory::CreateMessageFlags(), extra);
    EXPECT_TRUE(message->flagState(QStringLiteral("antispam")));
}

TEST_F(MessageFactoryTest, AZylContactSendsThroughItsDefaultProtocolContact)
{
    // The message is addressed to the zyl contact, yet to() must name the protocol contact that it
    // was resolved to.
    Ptr<IMessage> const message = m_world.factory().createOutgoing(
        Ptr<IZylContact>(m_contact->_zylContact()), kSmiling, IMessageFactory::CreateMessageFlags(), CFlagsContainer());
    EXPECT_EQ(Ptr<ITalker>(m_contact), message->to());
    EXPECT_EQ(QStringList { "10" }, m_world.sends);

    // Attaching a contact and detaching it again leaves a zyl contact without a default one, so
    // the factory has nobody to send to.
    Ptr<NKernel::CZylContact> const empty = m_world.newZylContact();
    Ptr<CScriptedContact> const gone = m_world.newContact(QStringLiteral("20"), empty);
    empty->detachContact(gone, true);
    try {
        m_world.factory().createOutgoing(
            Ptr<IZylContact>(empty), kSmiling, IMessageFactory::CreateMessageFlags(), CFlagsContainer());
        // Reached only if the factory returns instead of throwing.
        ADD_FAILURE() << "no exception";
    } catch (CCheckException* a_error) {
        EXPECT_EQ(QStringLiteral("Контакт по умолчанию не найден"), a_error->message());
        delete a_error;
    }
    // The one announcement belongs to the first message; the failed attempt must not announce
    // anything.
    EXPECT_EQ(1, m_created.count());
}

TEST_F(MessageFactoryTest, SimpleMessagesGoStraightToTheContact)
{
    QStringList asked;
    Ptr<IZylMessageFilter> const filter = _new_ptr<IZylMessageFilter>(new CRecordingFilter("f", 0, &asked));
    // The same filter sits in both directions, so an empty asked list proves that neither chain
    // was run for the simple message.
    m_world.pool().addOutgoingFilter(filter);
    m_world.pool().addIncomingFilter(filter);
    Ptr<IMessage> const message = m_world.factory().createSimpleOutgoing(m_contact, QStringLiteral("a:)"));
    EXPECT_EQ(QStringList { "10" }, m_world.sends);
    // The input was plain text, so the smile element shows that ":)" was recognised on the way to
    // the formatted text.
    EXPECT_TRUE(message->formattedtext().contains(QStringLiteral("<sm")));
    EXPECT_EQ(0, m_created.count());
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_FALSE(message->conversation());
}

TEST_F(MessageFactoryTest, ArchivedTextsKeepTheirFormatOrAreReadFromPlainText)
{
    struct Case
    {
        QString formatted;
        QString expected;
    };
    // Only text recognised as the message format is kept. The upper-case <MM> is not recognised,
    // so that row falls back to the plain "x" wrapped in a paragraph, just as the empty one does.
    Case const cases[] = {
        { QStringLiteral("<mm><p>kept</p></mm>"), QStringLiteral("<mm><p>kept</p></mm>") },
        { QStringLiteral("<MM><p>kept</p></MM>"), QStringLiteral("<mm><p>x</p></mm>") },
        { QString(), QStringLiteral("<mm><p>x</p></mm>") },
    };
    for (Case const& c : cases) {
        Ptr<IMessage> const message = m_world.factory().createArchived(Ptr<IConversation>(), m_contact, m_world.account,
            QDateTime::currentDateTime(), true, true, QDateTime::currentDateTime(), c.formatted, QStringLiteral("x"));
        EXPECT_EQ(c.expected, message->formattedtext());
        EXPECT_TRUE(message->isIncoming());
    }
    EXPECT_EQ(0, m_created.count());
}

TEST_F(MessageFactoryTest, ImportedMessagesAreAnnouncedAsImportsOnly)
{
    qRegisterMetaType<zyl::Message>("zyl::Message");
    Ptr<CScriptedAccountManager> const manager
        = _new_ptr(new CScriptedAccountManager(Ptr<NKernel::CZylCore>(m_world.core)));
    // An import carries only uins and networks, so the factory needs an active zyl account to find
    // the talkers. This one knows both ends of the message, the contact "10" and the account "1".
    Ptr<CScriptedZylAccount> const zylAccount = _new_ptr(new CScriptedZylAccount(manager, QStringLiteral("import")));
    zylAccount->talkers.insert(QStringLiteral("10"), m_contact);
    zylAccount->talkers.insert(QStringLiteral("1"), m_world.account);
    manager->active = zylAccount;
    m_world.core->scriptedManager = manager;
    QSignalSpy imported(&m_world.pool(), &NKernel::CMessagePool::messageImported);

    struct Case
    {
        qint64 delivered;
        bool at;
        bool atOnce;
    };
    // The number is read back as the message record writes it: -1 is undelivered, 0 is delivered
    // but not at once, and a positive value is the time of an immediate delivery in seconds.
    Case const cases[] = { { -1, false, false }, { 0, true, false }, { 1700000000, true, true } };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.delivered);
        zyl::Message record;
        record.from = Buddy { QStringLiteral("10"), QStringLiteral("fake") };
        record.to = Buddy { QStringLiteral("1"), QStringLiteral("fake") };
        record.text = QStringLiteral("x");
        record.time = 1600000000;
        record.delivered = c.delivered;
        // A local id from the record must not be taken over; the new message starts with index 0,
        // as checked below.
        record.localId = 5;
        record.conversation.object = m_world.pool().conversationFactory()->create({});
        Ptr<IMessage> const message = m_world.factory().createImport(record);
        EXPECT_EQ(c.at, message->delivered(false));
        EXPECT_EQ(c.atOnce, message->delivered(true));
        EXPECT_EQ(c.atOnce ? QDateTime::fromSecsSinceEpoch(c.delivered) : QDateTime(), message->deliveredDate());
        EXPECT_EQ(QDateTime::fromSecsSinceEpoch(1600000000), message->createdDate());
        EXPECT_EQ(QStringLiteral("<mm><p>x</p></mm>"), message->formattedtext());
        EXPECT_EQ(Ptr<ITalker>(m_contact), message->from());
        EXPECT_EQ(record.conversation.object, message->conversation());
        EXPECT_FALSE(message->messageFlags() & IMessage::Archived);
        EXPECT_EQ(0u, message->index(LocalIndex));
        // Guards the takeLast() below, which must not be called on an empty list.
        ASSERT_FALSE(imported.isEmpty());
        EXPECT_EQ(message, imported.takeLast().at(0).value<zyl::Message>().object);
    }
    EXPECT_EQ(0, m_created.count());
    // The world outlives the locals of this test body, so the core is left without the manager
    // made here.
    m_world.core->scriptedManager = nullptr;
}

TEST_F(MessageFactoryTest, RequestsAreIncomingMessagesOfTheirContact)
{
    // Both dates are passed as null on purpose: the request has to fill them in itself.
    Ptr<NKernel::CRequest> const request = m_world.factory()._createIncomingAuthorizeRequest(
        QStringLiteral("let me in"), m_contact, nullptr, false, QDateTime(), QDateTime());
    EXPECT_TRUE(dyn_cast<IAuthorizeRequest>(request));
    EXPECT_FALSE(request->createdDate().isNull());
    EXPECT_FALSE(request->deliveredDate().isNull());
    EXPECT_TRUE(request->delivered(false));
    EXPECT_EQ(Ptr<ITalker>(m_contact), request->from());
    // Checked before the files request is made, so the count covers the authorization request
    // alone.
    ASSERT_EQ(1, m_created.count());
    EXPECT_EQ(Ptr<IMessage>(request), m_created.at(0).at(0).value<MessagePtr>());
    EXPECT_TRUE(dyn_cast<IFilesRequest>(m_world.factory()._createFilesRequest(
        QStringLiteral("file"), m_contact, true, nullptr, false, QDateTime(), QDateTime())));
    EXPECT_TRUE(m_world.sends.isEmpty());
}

// Without a smiles plug-in, or with one that has no table, messages still
// go and arrive, with a warning.
TEST(MessageFactoryWithoutSmiles, MessagesStillGoAndArrive)
{
    // The first turn has no plug-in and the second has one without a table; each builds a new
    // world, so the sends of one do not reach the other.
    for (bool const withPlugin : { false, true }) {
        SCOPED_TRACE(withPlugin);
        MessageWorld world(CFakeSmilesPlugin::NoTable, withPlugin);
        Ptr<CScriptedContact> const contact = world.newContact(QStringLiteral("10"));
        // Clears the records of the setup, so the single warning counted below comes from
        // createOutgoing.
        logRecords().take();
        Ptr<IMessage> const sent = world.factory().createOutgoing(
            Ptr<IContact>(contact), kSmiling, IMessageFactory::CreateMessageFlags(), CFlagsContainer());
        // Without a table the code ":)" is not used; the content of the smile element appears
        // between asterisks instead.
        EXPECT_EQ("a*smile*", sent->text());
        EXPECT_TRUE(sent->delivered(true));
        EXPECT_EQ(1u, logRecords().take(mlog::LL_WARN).size());
        world.factory().createSimpleOutgoing(contact, QStringLiteral("b"));
        EXPECT_EQ((QStringList { "10", "10" }), world.sends);
    }
}

} // namespace
