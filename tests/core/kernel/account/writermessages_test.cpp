/*
 * Covers what an account sends besides list edits: messages, contact searches and avatars. A test
 * chooses the formats the connection declares, makes an account, scripts the fake's answers and
 * then compares the recorded calls and the error text the user would read. makeAccount() has to
 * run before the helpers that use m_account or m_connection. Tests that need a half-finished
 * sign-on ask it to stop early and take the remaining steps themselves, including the reset of
 * m_sent.
 */
#include "core/kernel/fakes/account_world.h"
#include "core/kernel/fakes/contact_list.h"
#include "message.h"
#include "messagepool/messagepool.h"
#include "support/qt_printers.h"
#include "support/test_application.h"
#include <zyl/protocol/iconnection.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

namespace {

// Encodes a one-colour picture as PNG in memory. The buffer writes into bytes, which is declared
// first and so outlives it.
QByteArray writerPng(int a_width, int a_height)
{
    QImage image(a_width, a_height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

// A "fake://" account "12" of the Zyl account with its fake connection;
// the fake answers every request at once unless scripted.
class WriterMessagesTest : public testing::Test
{
protected:
    // The same default is set at both ends, so a test that declares other formats, or none, does
    // not leave them behind for the next one.
    WriterMessagesTest() { m_world.control->setMimeTypes({ { "text/plain", "UTF-8" } }); }
    ~WriterMessagesTest() override { m_world.control->setMimeTypes({ { "text/plain", "UTF-8" } }); }

    // A new account, signed on with its list loaded unless told otherwise.
    void makeAccount(bool a_signOn = true, QString const& a_uin = QStringLiteral("12"))
    {
        m_account = m_world.makeAccount(a_uin);
        m_connection = &m_world.lastConnection();
        // Returning here leaves m_sent as it was, so a test that signs on by hand has to set it
        // before it uses sentCalls().
        if (!a_signOn)
            return;
        m_account->setStatus(ContactStatus::Online);
        processPostedEvents();
        m_connection->completeNetwork();
        processPostedEvents();
        m_account->onContactListLoaded();
        m_sent = m_connection->calls().size();
    }

    QString accountCaption() const { return m_account->NKernel::CTalker::caption(); }
    QList<FakeCall> sentCalls() const { return m_connection->calls().mid(m_sent); }
    QStringList sentOperations() const
    {
        QStringList operations;
        for (FakeCall const& call : sentCalls())
            operations.append(call.operation);
        return operations;
    }

    // An outgoing message to the uin, not yet sent.
    Ptr<IMessage> outgoing(QString const& a_uin, QString const& a_internal)
    {
        Ptr<NKernel::CMessage> const message
            = _new_ptr(new NKernel::CMessage(m_world.kernel.core->_messagePool(), a_internal, false));
        message->init();
        // The recipient is made by the factory for this account, so it needs no entry in the
        // contact list.
        message->setTo(m_world.kernel.manager()._contactFactory()->_create(Uin(a_uin), m_account));
        message->setFrom(m_account);
        return message;
    }

    // Waits for the result; its error's message, or "ok" when it succeeded.
    QString outcome(Ptr<defer::defer_base> const& a_result)
    {
        // Attached before the wait, so that it is already watching when the result fails.
        FailureText const failure(a_result);
        if (!m_world.waitFor([&] { return a_result->m_success || a_result->m_error; }))
            return QStringLiteral("pending");
        return a_result->m_success ? QStringLiteral("ok") : failure.text();
    }

    AccountWorld m_world;
    Ptr<NKernel::CAccount> m_account;
    // A pointer and not a reference, as the account is made inside the test, and a test may make
    // several in turn.
    IFakeConnectionControl* m_connection = nullptr;
    int m_sent = 0;
};

TEST_F(WriterMessagesTest, AMessageGoesInEveryFormatTheConnectionDeclares)
{
    // Declared before the account is made, with a different encoding for each format, so that a
    // mix-up of the two would show in the bytes.
    m_world.control->setMimeTypes({ { "text/plain", "UTF-16LE" }, { "text/rtf", "UTF-8" } });
    makeAccount();
    Ptr<IMessage> const message = outgoing("300", "<mm><p>Привет</p></mm>");

    EXPECT_EQ("ok", outcome(m_account->sendMessage(message)));

    ASSERT_EQ(QStringList { "sendMessage" }, sentOperations());
    FakeCall const sent = sentCalls().first();
    EXPECT_EQ("300", sent.arguments.value(0));
    QHash<QString, QVariant> const record = sent.arguments.value(1).toHash();
    // A hash keeps no order, so the keys are compared as a set. Equality also rules out any
    // further format.
    EXPECT_EQ((QSet<QString> { "text/plain", "text/rtf" }), QSet<QString>(record.keyBegin(), record.keyEnd()));
    // The expected bytes come from the message itself, converted with the encoding declared for
    // that format: UTF-16LE for plain text, UTF-8 for RTF.
    EXPECT_EQ(message->toMimeType("text/plain", "UTF-16LE"), record.value("text/plain").toByteArray());
    EXPECT_EQ(message->toMimeType("text/rtf", "UTF-8"), record.value("text/rtf").toByteArray());
}

TEST_F(WriterMessagesTest, AFailedSendCarriesTheAccountsSendError)
{
    struct Case
    {
        char const* name;
        QHash<QString, QByteArray> mimes;
        // Whether the request gets as far as the connection. Without a declared format the send
        // fails before that.
        bool sent;
    } const cases[] = {
        { "the plug-in refuses it", { { "text/plain", "UTF-8" } }, true },
        { "the connection declares no format", {}, false },
    };
    // Each case gets an account of its own: the increment gives 21 for the first and 22 for the
    // second.
    int uin = 20;
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        m_world.control->setMimeTypes(item.mimes);
        makeAccount(true, QString::number(++uin));
        m_connection->script("sendMessage", { FakeAnswer::AtOnce, 9 });
        Ptr<IMessage> const message = outgoing("300", "<mm><p>hi</p></mm>");

        QString const failure = outcome(m_account->sendMessage(message));

        // Both cases must read the same: the user's text names the contact and the account but not
        // the code 9 that the first one failed with.
        EXPECT_EQ(QString("Сообщение контакту \"300\" через аккаунт \"%1\" не может быть доставлено: ошибка протокола")
                      .arg(accountCaption()),
            failure);
        EXPECT_EQ(item.sent, sentOperations().contains("sendMessage"));
    }
}

TEST_F(WriterMessagesTest, ASearchStartedWhileAnotherRunsFailsAtOnce)
{
    makeAccount();
    // Holds the first search open until releaseNext(), so that the second one really overlaps it.
    m_connection->script("searchContact", { FakeAnswer::OnRelease, 0 });
    Ptr<defer::defer_base> const running = m_account->_beginSearch({ { "nick", "a" } }, false);
    Ptr<defer::defer_base> const second = m_account->_beginSearch({ { "nick", "b" } }, false);

    // Read without waiting: the second search must have failed by the time the call returns, and
    // the first must be untouched by it.
    EXPECT_TRUE(second->m_error);
    EXPECT_FALSE(running->m_success || running->m_error);
    EXPECT_TRUE(m_account->isInSearch());
    EXPECT_EQ(QStringList { "searchContact" }, sentOperations());

    ASSERT_TRUE(m_connection->releaseNext());
    EXPECT_EQ("ok", outcome(running));
    // Waited for separately, since the flag may drop only after the result has settled.
    EXPECT_TRUE(m_world.waitFor([&] { return !m_account->isInSearch(); }));
}

TEST_F(WriterMessagesTest, ASearchBeforeTheListIsLoadedFailsNotReady)
{
    makeAccount(false);
    // Signs on by hand as makeAccount() does but stops short of onContactListLoaded(), which
    // leaves the account connected without a list.
    m_account->setStatus(ContactStatus::Online);
    processPostedEvents();
    m_connection->completeNetwork();
    processPostedEvents();
    m_sent = m_connection->calls().size();

    EXPECT_NE("ok", outcome(m_account->_beginSearch({ { "nick", "a" } }, false)));
    EXPECT_FALSE(m_account->isInSearch());
    EXPECT_TRUE(sentOperations().isEmpty());
}

TEST_F(WriterMessagesTest, AvatarRequestsWhileLoadingGoInOrderOnceConnected)
{
    makeAccount(false);
    // The status is set but the network is not completed, so the account is still connecting when
    // the avatars are asked for.
    m_account->setStatus(ContactStatus::Online);
    processPostedEvents();
    Ptr<NKernel::CContact> const first = m_world.kernel.manager()._contactFactory()->_create(Uin("300"), m_account);
    Ptr<NKernel::CContact> const second = m_world.kernel.manager()._contactFactory()->_create(Uin("400"), m_account);
    m_sent = m_connection->calls().size();

    sequence::deferred_result<void> const firstAsked = m_account->requestAvatar(first);
    sequence::deferred_result<void> const secondAsked = m_account->requestAvatar(second);
    processPostedEvents();
    EXPECT_FALSE(sentOperations().contains("requestAvatar"));

    m_connection->completeNetwork();
    // The requests go out in order, so once the second is complete the first has been sent as
    // well.
    ASSERT_TRUE(m_world.waitFor([&] { return secondAsked.is_complited(); }));
    QStringList avatars;
    // Completing the sign-on can add calls of its own, so only the avatar requests are picked out.
    for (FakeCall const& call : sentCalls()) {
        if (call.operation == "requestAvatar")
            avatars.append(call.arguments.value(0).toString());
    }
    EXPECT_EQ((QStringList { "300", "400" }), avatars);
}

TEST_F(WriterMessagesTest, AnOwnAvatarTheProtocolCannotStoreFailsNamingIt)
{
    makeAccount();
    m_connection->script("saveMyAvatar", { FakeAnswer::AtOnce, 11 });

    // Both names are filled in by one arg() call, which replaces %1 and %2 in a single pass, so a
    // percent sign inside a name is left alone.
    EXPECT_EQ(QString("Установка аватара протоколом %1 пока не поддерживается. Аватар для учетной записи \"%2\" не "
                      "сохранен.")
                  .arg(m_account->protocolName(), accountCaption()),
        outcome(m_account->setAvatar(writerPng(100, 100))));
    // Unlike a picture that cannot be converted, this one did reach the connection; the refusal
    // came as its answer. The data sent may be no longer than 7168 bytes.
    ASSERT_EQ(QStringList { "saveMyAvatar" }, sentOperations());
    EXPECT_LE(sentCalls().first().arguments.value(0).toByteArray().size(), 7168);
}

TEST_F(WriterMessagesTest, AnAvatarThatCannotBeConvertedReachesNoConnection)
{
    makeAccount();
    QByteArray xpm;
    {
        // The inner block ends the buffer's life before the bytes it wrote are used.
        QBuffer buffer(&xpm);
        buffer.open(QIODevice::WriteOnly);
        QImage(4, 4, QImage::Format_RGB32).save(&buffer, "xpm");
    }
    // Two separate failures with their own texts: bytes that are no picture at all, and a real
    // picture in XPM form that cannot be sent for this account.
    EXPECT_EQ("Переданное изображение не может быть прочитано", outcome(m_account->setAvatar("no picture")));
    EXPECT_EQ(QString("Переданное изображение не может быть отправлено установлено для аккаунта \"%1\"")
                  .arg(accountCaption()),
        outcome(m_account->setAvatar(xpm)));
    processPostedEvents();
    EXPECT_TRUE(sentOperations().isEmpty());
}

} // namespace
