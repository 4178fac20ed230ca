/*
 * Hands an account the messages, requests, typing notes and contact details a protocol plug-in
 * would report, and checks what the kernel makes of them. Messages are observed at the pool: the
 * fixture connects to its messageCreated signal and gathers what is announced, and takeCreated
 * runs the event loop, hands the gathered messages over and empties the list for the next step. A
 * fake smiles plug-in is registered for the length of each test, to show whose smile table is
 * asked for and what happens without one.
 */
#include "core/kernel/fakes/contact_list.h"
#include "core/kernel/fakes/fake_smiles_plugin.h"
#include "messagepool/messagepool.h"
#include "request.h"
#include "support/qt_printers.h"
#include <zyl/kernel/imessage.h>
#include <zyl/protocol/iconnectionrequest.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// A request of the plug-in as the reader sees it.
class CReaderTestRequest : public QObject, public IConnectionRequest
{
public:
    // The sender is passed only as the "from" parameter, so an empty a_from makes a request
    // without a sender.
    CReaderTestRequest(RequestType a_type, QString const& a_from)
        : m_type(a_type)
        , m_params { { QStringLiteral("from"), a_from }, { QStringLiteral("reason"), QStringLiteral("please") } }
    {
    }

    QObject* getQObject() override { return this; }
    // The answers do nothing, as these tests only look at how a request is turned into a message.
    void accept(QString const&) override { }
    void reject(QString const&) override { }
    void ignore() override { }
    RequestType type() const override { return m_type; }
    QHash<QString, QVariant> params() const override { return m_params; }
    void setParams(QHash<QString, QVariant> const& a_params) override { m_params = a_params; }
    // An absent key gives an invalid QVariant, the default of QHash::value, and adds nothing to
    // the parameters.
    QVariant parameterValue(QString const& a_key) const override { return m_params.value(a_key); }
    void setParameterValue(QString const& a_key, QVariant const& a_value) override { m_params.insert(a_key, a_value); }

private:
    RequestType m_type;
    QHash<QString, QVariant> m_params;
};

QHash<QString, QVariant> readerPlainRecord(QByteArray const& a_text)
{
    // The text travels as raw bytes with the charset named beside it, so a_text has to be UTF-8
    // already; plain ASCII literals are.
    return { { QStringLiteral("msgText"), a_text }, { QStringLiteral("msgFomat"), QStringLiteral("text/plain") },
        { QStringLiteral("charset"), QStringLiteral("UTF-8") } };
}

// The world's account with the fake smiles plug-in, collecting every
// message the pool announces.
class ReaderMessagesTest : public ::testing::Test
{
protected:
    ReaderMessagesTest()
    {
        list.world.core->pluginManager()->addPlugin(smiles);
        // Connected without a context object, so the lambda runs directly inside the emission and
        // the order of the list is the order of the announcements.
        QObject::connect(list.world.core->_messagePool().get(), &NKernel::CMessagePool::messageCreated,
            [this](MessagePtr const& a_message) { created.append(a_message); });
    }
    // Runs before the members are destroyed, so the plug-in leaves the manager while both still
    // exist. The test that unregisters the plug-in itself gets here a second time with it.
    ~ReaderMessagesTest() override { list.world.core->pluginManager()->unregisterPlugin(smiles); }

    NKernel::CAccount& account() { return *list.account; }

    QList<MessagePtr> takeCreated()
    {
        // Messages may be announced from queued events, so these are run before the list is read.
        // An empty answer therefore means that nothing came, not that it was read too early.
        QCoreApplication::processEvents();
        QList<MessagePtr> const taken = created;
        // Clearing detaches the shared list, and the copy in taken keeps its messages.
        created.clear();
        return taken;
    }

    ContactListWorld list;
    // Built from the plug-in manager of the world, so it has to be declared after list: members
    // are initialised in the order of declaration.
    Ptr<CFakeSmilesPlugin> smiles
        = _new_ptr(new CFakeSmilesPlugin(list.world.core->pluginManager(), CFakeSmilesPlugin::Smiling));
    QList<MessagePtr> created;
};

TEST_F(ReaderMessagesTest, APlainMessageFromOutsideTheListCreatesItsSender)
{
    // Cyrillic letters and a line break in one text: a wrong charset or a lost break would both
    // show in the comparisons.
    account().onMessageReceived("300", readerPlainRecord(QStringLiteral("Привет\nмир").toUtf8()));

    QList<MessagePtr> const messages = takeCreated();
    ASSERT_EQ(1, messages.size());
    // The formatted form wraps the text in markup and turns the line break into a br tag, while
    // text() gives the break back as it was.
    EXPECT_EQ("<mm><p>Привет<br>мир</p></mm>", messages.first()->formattedtext());
    EXPECT_EQ("Привет\nмир", messages.first()->text());
    EXPECT_TRUE(messages.first()->isIncoming());
    Ptr<ITalker const> const sender = messages.first()->from();
    ASSERT_TRUE(sender);
    EXPECT_EQ("300", sender->uin());
    // The sender can be talked to but was not added to the contact list by writing.
    EXPECT_FALSE(account().contact("300"));
}

TEST_F(ReaderMessagesTest, TheSendersSmileTableReadsSmiles)
{
    account().onMessageReceived("300", readerPlainRecord(":)"));

    QList<MessagePtr> const messages = takeCreated();
    ASSERT_EQ(1, messages.size());
    EXPECT_TRUE(messages.first()->formattedtext().contains("smile")) << messages.first()->formattedtext().toStdString();
    // last() needs an element, hence the fatal check.
    ASSERT_FALSE(smiles->asked().isEmpty());
    // The plug-in was asked with the talker who wrote, so the table is looked up for the sender.
    EXPECT_EQ("300", smiles->asked().last()->uin());
}

TEST_F(ReaderMessagesTest, WithoutASmileTableTheMessageStillArrives)
{
    // The order matters: the first pass needs the plug-in registered to answer without a table,
    // and the second takes it away for good.
    for (bool const plugin : { true, false }) {
        SCOPED_TRACE(plugin ? "no table" : "no plug-in");
        if (plugin)
            smiles->setTable(CFakeSmilesPlugin::NoTable);
        else
            list.world.core->pluginManager()->unregisterPlugin(smiles);
        EXPECT_NO_THROW(account().onMessageReceived("300", readerPlainRecord(":) hi")));
        QList<MessagePtr> const messages = takeCreated();
        ASSERT_EQ(1, messages.size());
        EXPECT_EQ(":) hi", messages.first()->text());
        EXPECT_FALSE(messages.first()->formattedtext().contains("smile"))
            << messages.first()->formattedtext().toStdString();
    }
}

TEST_F(ReaderMessagesTest, MessagesWithoutTextOrSenderMakeNothing)
{
    EXPECT_NO_THROW(account().onMessageReceived("300", readerPlainRecord("")));
    EXPECT_NO_THROW(account().onMessageReceived("", readerPlainRecord("hi")));
    // One check serves both reports, as each of them would have left a message in the list.
    EXPECT_TRUE(takeCreated().isEmpty());
}

TEST_F(ReaderMessagesTest, RecordsWithoutFormatOrCharsetStillBecomeMessages)
{
    // The text a message carries when its bytes cannot be decoded; the message itself is still
    // delivered, so the user learns that something came.
    QString const notice = QStringLiteral("Не поддерживаемый формат сообщения");
    // In the first case the missing format is worked out from the content: "<HTML>hi" is read as
    // markup and leaves "hi". The other two name their format but no usable charset, so their
    // bytes cannot become text and the notice takes their place.
    struct Case
    {
        char const* name;
        QHash<QString, QVariant> record;
        QString text;
    } const cases[] = {
        { "no format: detected", { { "msgText", QByteArray("<HTML>hi") }, { "charset", "UTF-8" } }, "hi" },
        { "no charset", { { "msgText", QByteArray("hi") }, { "msgFomat", "text/plain" } }, notice },
        { "a charset without a codec",
            { { "msgText", QByteArray("hi") }, { "msgFomat", "text/plain" }, { "charset", "no-such" } }, notice },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        account().onMessageReceived("300", item.record);
        QList<MessagePtr> const messages = takeCreated();
        ASSERT_EQ(1, messages.size());
        EXPECT_EQ(item.text, messages.first()->text());
    }
}

TEST_F(ReaderMessagesTest, RequestsBecomeRequestMessagesOfTheirKind)
{
    // The flags say which derived request class is expected. Both kinds of file request share one
    // class, and NewMail is neither and stays a plain CRequest.
    struct Case
    {
        IConnectionRequest::RequestType type;
        bool authorization;
        bool files;
    } const cases[] = {
        { IConnectionRequest::Authorization, true, false },
        { IConnectionRequest::IncomingFiles, false, true },
        { IConnectionRequest::OutgoingFiles, false, true },
        { IConnectionRequest::NewMail, false, false },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.type);
        // Lives on the stack for one pass, and the message made from it points back to it. The
        // message pointers are declared later, so they go before the request does.
        CReaderTestRequest request(item.type, "300");
        account().onRequest(&request);
        QList<MessagePtr> const messages = takeCreated();
        ASSERT_EQ(1, messages.size());
        Ptr<NKernel::CRequest> const made = dyn_cast<NKernel::CRequest>(messages.first());
        ASSERT_TRUE(made);
        // The message refers to the very object the plug-in handed in, not to a copy.
        EXPECT_EQ(&request, made->request());
        EXPECT_EQ(item.authorization, bool(dyn_cast<NKernel::CAuthorizeRequest>(made)));
        EXPECT_EQ(item.files, bool(dyn_cast<NKernel::CFilesRequest>(made)));
        EXPECT_EQ("300", made->from()->uin());
    }
    // Without a sender there is nobody the message could come from, so none is made.
    CReaderTestRequest anonymous(IConnectionRequest::Authorization, "");
    EXPECT_NO_THROW(account().onRequest(&anonymous));
    EXPECT_TRUE(takeCreated().isEmpty());
}

TEST_F(ReaderMessagesTest, TypingAndFoundContactsUpdateTheContact)
{
    // Created without being listed; the pointer lets the test see that the notes by uin reach this
    // same object.
    Ptr<NKernel::CContact> const typing
        = list.world.manager()._contactFactory()->_create(Uin(QStringLiteral("300")), list.account);
    account().onWriteNotify("300", true);
    EXPECT_TRUE(typing->isTyping());
    account().onWriteNotify("300", false);
    EXPECT_FALSE(typing->isTyping());

    account().onContactFound("300", { { "name", "Вася" } });
    EXPECT_EQ("Вася", typing->info().value("name"));
    // The details are reachable both ways, through the contact object and through the account by
    // uin.
    EXPECT_EQ("Вася", account().contactInfo("300").value("name"));

    // Here the test makes no contact beforehand, and the details can still be read back by uin.
    account().onContactFound("1", { { "name", "Я" } });
    EXPECT_EQ("Я", account().contactInfo("1").value("name"));
    EXPECT_TRUE(account().contactInfo("").isEmpty());
}

} // namespace
