/*
 * Checks how an account's operations reach its connection and how their failures come back. A test
 * brings the fake connection to some state, scripts its answer (at once, or held until
 * releaseNext), then queues work by kind through addOperation or calls a send method directly.
 * Queues start and go on from the event loop, so events are drained before the recorded calls and
 * the watched outcomes are read. An operation waits for the one before it in its queue; a refused
 * one fails alone, while a lost connection fails the whole queue until the next sign-on.
 */
#include "account/writererrors.h"
#include "core/kernel/fakes/one_account_test.h"
#include "factory/accountfactory.h"
#include <weftline/application/first_show.h>
#include <weftline/application/posted_events.h>
#include <weftline/sequence/chain.h>
#include <weftline/sequence/notify.h>
#include <zyl/kernel/kernelerrors.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/iconnection.h>
#include <zyl/protocol/protocolproperties.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using NKernel::EOperationType;
using NZylNetwork::NErrors::ProtocolErrors;

// The account "12" with its fake connection; the writer is driven directly.
class ConnectionWriterTest : public OneAccountTest
{
protected:
    // Stops short of ready: operations queued now wait for the connection, where before any
    // connect they would fail.
    void startWriterConnecting()
    {
        m_account->_setStatus(ContactStatus::Online);
        settleEvents();
    }

    // Ready, and with its contact list when asked.
    void signOnWriter(bool a_withList)
    {
        startWriterConnecting();
        m_connection.completeNetwork();
        // Announced with no contacts reported, so the list is loaded but empty, which is enough
        // for edits to be let through.
        if (a_withList)
            m_connection.account()->onContactListLoaded();
        settleEvents();
    }

    // Gives the matching calls in the order they were made, counted from the start of the test, so
    // expected sizes grow from check to check. Tests assert the size before they use front() or
    // back().
    QList<FakeCall> writerCalls(QString const& a_operation) const
    {
        QList<FakeCall> found;
        for (FakeCall const& call : m_connection.calls()) {
            if (call.operation == a_operation)
                found.append(call);
        }
        return found;
    }

    // Only queues the request: the lambda runs when the queue reaches it. It holds the account and
    // the uin by value, as both must still be there then.
    sequence::deferred_result<void> queueAvatar(QString const& a_uin)
    {
        Ptr<NKernel::CAccount> const account = m_account;
        return m_account->addOperation(
            [account, a_uin] { return account->_sendRequestAvatar(a_uin); }, NKernel::otGetAvatar);
    }

    // Edits are queued under a kind of their own, apart from the avatar requests. What a_edit
    // captures by reference has to outlive the draining of events.
    sequence::deferred_result<void> queueEdit(std::function<sequence::deferred_result<void>()> const& a_edit)
    {
        return m_account->addOperation(a_edit, NKernel::otRoasterEdit);
    }
};

// True only for a failure whose exception is an E or derives from it; any other exception makes
// the cast null and the check fail.
template <class E> bool failedAs(std::shared_ptr<ResultOutcome> const& a_outcome)
{
    return a_outcome->failed && dynamic_cast<E const*>(a_outcome->exception.get());
}

TEST_F(ConnectionWriterTest, AvatarRequestsWaitForTheConnectionThenGoOneByOne)
{
    // Held answers keep the first request outstanding, so that the test can see the second one
    // wait for it.
    m_connection.script(QStringLiteral("requestAvatar"), { FakeAnswer::OnRelease, 0 });
    startWriterConnecting();
    auto const first = watchResult(queueAvatar(QStringLiteral("a")));
    auto const second = watchResult(queueAvatar(QStringLiteral("b")));
    settleEvents();
    EXPECT_TRUE(writerCalls(QStringLiteral("requestAvatar")).isEmpty());

    m_connection.completeNetwork();
    settleEvents();
    // Both requests are queued and the connection is ready, yet only "a" has gone: "b" waits for
    // the answer to "a".
    ASSERT_EQ(writerCalls(QStringLiteral("requestAvatar")).size(), 1);
    EXPECT_EQ(writerCalls(QStringLiteral("requestAvatar")).front().arguments, QVariantList({ "a" }));

    ASSERT_TRUE(m_connection.releaseNext());
    settleEvents();
    EXPECT_TRUE(first->done);
    ASSERT_EQ(writerCalls(QStringLiteral("requestAvatar")).size(), 2);
    EXPECT_EQ(writerCalls(QStringLiteral("requestAvatar")).back().arguments, QVariantList({ "b" }));
    EXPECT_FALSE(second->done);
    ASSERT_TRUE(m_connection.releaseNext());
    settleEvents();
    EXPECT_TRUE(second->done);
}

// The sign-on's pictures go once the contact list has been shown.
TEST_F(ConnectionWriterTest, AvatarRequestsWaitWhileTheListIsStillToBeShown)
{
    // Its destructor ends the expectation even when a failed ASSERT leaves the test early;
    // otherwise later tests would find their avatar requests held back.
    struct Shown
    {
        ~Shown() { firstShow::shown(); }
    } const showsAtTheEnd;
    firstShow::expect();
    signOnWriter(true);
    queueAvatar(QStringLiteral("a"));
    settleEvents();
    // The connection is ready and the list loaded, so the awaited first show is all that holds the
    // request.
    EXPECT_TRUE(writerCalls(QStringLiteral("requestAvatar")).isEmpty());

    firstShow::shown();
    settleEvents();
    ASSERT_EQ(writerCalls(QStringLiteral("requestAvatar")).size(), 1);
    EXPECT_EQ(writerCalls(QStringLiteral("requestAvatar")).front().arguments, QVariantList({ "a" }));
    queueAvatar(QStringLiteral("b"));
    settleEvents();
    EXPECT_EQ(writerCalls(QStringLiteral("requestAvatar")).size(), 2) << "once shown, nothing waits";
}

// A contact's reported avatar key asks for its picture once; a refused
// request forgets the key, so that the next report of it asks again.
TEST_F(ConnectionWriterTest, AReportedAvatarKeyAsksForThePictureOnceUntilRefused)
{
    signOnWriter(false);
    // The contact has to exist before a key is reported for it.
    m_connection.account()->onContactAdded(QStringLiteral("77"), QVariant(), {}, 0);
    m_connection.account()->onContactListLoaded();
    auto const report = [this](char const* a_key) {
        m_connection.account()->onContactUpdated(QStringLiteral("77"), { { PROPERTIES::IconHash, a_key } }, 0);
        settleEvents();
    };
    report("k1");
    report("k1");
    ASSERT_EQ(writerCalls(QStringLiteral("requestAvatar")).size(), 1);
    EXPECT_EQ(writerCalls(QStringLiteral("requestAvatar")).front().arguments, QVariantList({ "77" }));

    // From here on each request is refused at once. The new key k2 makes the second call, its
    // refusal forgets the key, and so the same k2 makes the third.
    m_connection.script(QStringLiteral("requestAvatar"), { FakeAnswer::AtOnce, ProtocolErrors::NotConnected });
    report("k2");
    EXPECT_EQ(writerCalls(QStringLiteral("requestAvatar")).size(), 2);
    report("k2");
    EXPECT_EQ(writerCalls(QStringLiteral("requestAvatar")).size(), 3);
}

// A caller's step on an operation's result runs before the next operation
// of the kind is called, as the edits' own steps need.
TEST_F(ConnectionWriterTest, ACallersStepOnAnOperationRunsBeforeTheNextOperation)
{
    signOnWriter(true);
    std::vector<std::string> order;
    // Makes an edit that notes its name when it is called, not when it is queued, so the vector
    // shows the order of execution.
    auto const edit = [&order](char const* a_name) {
        return [&order, a_name] {
            order.push_back(a_name);
            return sequence::makeResult();
        };
    };
    // The step is attached before anything runs. If the queue called the next edit as soon as the
    // first was done, the order would be "first", "second", "its step".
    sequence::node<void, void>(queueEdit(edit("first"))).try_([&order] { order.push_back("its step"); });
    queueEdit(edit("second"));
    settleEvents();
    EXPECT_EQ(order, (std::vector<std::string> { "first", "its step", "second" }));
}

// A long list's sign-on queues a request for each contact's picture. At a
// quit before they went, the posted start of the queue is dropped with the
// event loop's leftovers, and the queue goes with it, uncalled.
TEST_F(ConnectionWriterTest, ALongQueueGoesUncalledWithTheDroppedEventThatWouldStartIt)
{
    constexpr int kRequests = 50000;
    startWriterConnecting();
    for (int i = 0; i < kRequests; ++i)
        queueAvatar(QString::number(i));
    auto const last = watchResult(queueAvatar(QStringLiteral("last")));
    // Makes the queue ready to start, but the start is only a posted event. Draining events here
    // would send the requests and leave nothing to drop.
    ASSERT_TRUE(m_connection.completeNetwork());
    ASSERT_TRUE(m_account->isConnected());
    postedEvents::dropLeftovers();
    settleEvents();
    EXPECT_TRUE(writerCalls(QStringLiteral("requestAvatar")).isEmpty());
    // The dropped operations neither succeed nor fail: whoever watches them hears nothing.
    EXPECT_FALSE(last->done || last->failed);

    // The kind is not left blocked by the lost start: a new request goes out, and it is the only
    // one, so nothing of the old queue came back.
    queueAvatar(QStringLiteral("after"));
    settleEvents();
    ASSERT_EQ(writerCalls(QStringLiteral("requestAvatar")).size(), 1);
    EXPECT_EQ(writerCalls(QStringLiteral("requestAvatar")).front().arguments, QVariantList({ "after" }));
}

TEST_F(ConnectionWriterTest, BeforeTheFirstConnectAQueueIsNotReady)
{
    bool called = false;
    auto const outcome = watchResult(queueEdit([&called] {
        called = true;
        return sequence::makeResult();
    }));
    settleEvents();
    // The account has never begun to connect, so the edit fails without being called, instead of
    // waiting as it would while connecting.
    EXPECT_FALSE(called);
    ASSERT_TRUE(failedAs<kernel::accountNotReadyError>(outcome));
    // The exception is also an INotification, reached by a cast across its bases; the ASSERT above
    // makes sure that there is one to cast.
    EXPECT_EQ(dynamic_cast<INotification const*>(outcome->exception.get())->message(),
        QStringLiteral("Аккаунт \"12\" не готов для выполнения данной операции."));
}

TEST_F(ConnectionWriterTest, AnOperationErrorEndsItsOwnEditWhileAReadinessErrorBreaksTheQueue)
{
    signOnWriter(true);
    Ptr<NKernel::CAccount> const account = m_account;
    // Refuses the removal alone: the error belongs to this operation, and the edit queued behind
    // it still runs.
    m_connection.script(QStringLiteral("removeGroup"), { FakeAnswer::AtOnce, ProtocolErrors::NotFound });
    auto const missing = watchResult(queueEdit([account] { return account->_sendRemoveGroup(3); }));
    auto const next = watchResult(queueEdit([account] { return account->_sendAddGroup(QStringLiteral("x")); }));
    settleEvents();
    EXPECT_TRUE(failedAs<kernel::objectNotFound>(missing));
    EXPECT_TRUE(next->done);

    m_connection.loseConnection(0);
    auto const broken = watchResult(queueEdit([account] { return account->_sendAddGroup(QStringLiteral("y")); }));
    settleEvents();
    // Queued after the first edit has already failed, to see that the queue stays broken and does
    // not start afresh.
    auto const after = watchResult(queueEdit([account] { return account->_sendAddGroup(QStringLiteral("z")); }));
    settleEvents();
    EXPECT_TRUE(failedAs<kernel::accountDisconnectedError>(broken));
    EXPECT_TRUE(failedAs<kernel::accountDisconnectedError>(after));
    // The very same exception object: the second edit was given the error that broke the queue.
    EXPECT_EQ(after->exception.get(), broken->exception.get());
    // Only "x" was sent; "y" and "z" failed before they reached the connection.
    EXPECT_EQ(writerCalls(QStringLiteral("addGroup")).size(), 1);

    // A new sign-on gives the edits a working queue again, so "w" becomes the second call.
    signOnWriter(true);
    auto const fresh = watchResult(queueEdit([account] { return account->_sendAddGroup(QStringLiteral("w")); }));
    settleEvents();
    EXPECT_TRUE(fresh->done);
    EXPECT_EQ(writerCalls(QStringLiteral("addGroup")).size(), 2);
}

TEST_F(ConnectionWriterTest, PrimitivesHandThePlugInItsArgumentOrder)
{
    signOnWriter(true);
    // The callers name the old group before the new one, and the plug-in takes them the other way
    // round: "a", "b" arrives as "b", "a". Both are strings, so the compiler would not notice a
    // mix-up.
    m_account->_sendMoveContact(Uin(QStringLiteral("7")), QStringLiteral("a"), QStringLiteral("b"));
    m_account->_sendRenameGroup(4, QStringLiteral("old"), QStringLiteral("new"));
    ASSERT_EQ(writerCalls(QStringLiteral("moveContact")).size(), 1);
    EXPECT_EQ(writerCalls(QStringLiteral("moveContact")).front().arguments, QVariantList({ "7", "b", "a" }));
    ASSERT_EQ(writerCalls(QStringLiteral("renameGroup")).size(), 1);
    EXPECT_EQ(writerCalls(QStringLiteral("renameGroup")).front().arguments, QVariantList({ 4, "new", "old" }));
}

TEST_F(ConnectionWriterTest, RemovingFromThreeGroupsStopsAtTheFirstFailure)
{
    signOnWriter(true);
    m_connection.script(QStringLiteral("removeContact"), { FakeAnswer::OnRelease, 0 });
    auto const outcome = watchResult(m_account->_sendRemoveContact(
        Uin(QStringLiteral("7")), { NKernel::CGroupId(1), NKernel::CGroupId(2), NKernel::CGroupId(3) }));
    settleEvents();
    ASSERT_EQ(writerCalls(QStringLiteral("removeContact")).size(), 1);
    // Scripted while the first removal is still held: that one succeeds when released, and the
    // second is refused at once.
    m_connection.script(QStringLiteral("removeContact"), { FakeAnswer::AtOnce, ProtocolErrors::NotFound });
    ASSERT_TRUE(m_connection.releaseNext());
    settleEvents();
    // Two calls for three groups: after the refusal for the second group, the third is not asked
    // for.
    EXPECT_EQ(writerCalls(QStringLiteral("removeContact")).size(), 2);
    EXPECT_TRUE(failedAs<kernel::objectNotFound>(outcome));

    // With no groups to remove from there is nothing to send, and the result succeeds; the count
    // stays at 2.
    auto const none = watchResult(m_account->_sendRemoveContact(Uin(QStringLiteral("7")), {}));
    settleEvents();
    EXPECT_TRUE(none->done);
    EXPECT_EQ(writerCalls(QStringLiteral("removeContact")).size(), 2);
}

TEST_F(ConnectionWriterTest, AGroupAddedBeforeTheListLoadsFailsWithTheListMessageAndSendsNothing)
{
    signOnWriter(false);
    QString message;
    // Called directly and not through the queue, the method throws instead of returning a failed
    // result. Without a throw the message would stay empty and the comparison below would fail.
    try {
        m_account->_sendAddGroup(QStringLiteral("x"));
    } catch (notify<kernel::contactListNotLoadedError>* error) {
        message = error->message();
        // Thrown as a pointer, so the handler has to delete it, after the message has been copied
        // out.
        delete error;
    }
    EXPECT_EQ(message,
        QStringLiteral("Операция не может быть выполнена, потому что контакт лист учетной записи \"12\" не загружен."));
    EXPECT_TRUE(writerCalls(QStringLiteral("addGroup")).isEmpty());
}

TEST_F(ConnectionWriterTest, AnAccountThatCannotActSaysWhyInASoundOrder)
{
    struct Case
    {
        char const* name;
        // Runs only when its case is reached, so the sign-on of the last case does not touch the
        // earlier ones.
        std::function<Ptr<NKernel::CAccount>()> prepare;
        notification::CErrorFactory const* expected;
    };
    std::vector<Case> const cases = {
        { "template",
            [this] {
                // Made by the factory from a protocol and a network alone, with no uin.
                return m_world.kernel.manager()._accountFactory()->_create(
                    Protocol(QStringLiteral("fake://")), Network(QStringLiteral("fake")), m_world.kernel.zylAccount);
            },
            &::accountTemplateError },
        { "switched off",
            [this] {
                Ptr<NKernel::CAccount> const account = m_world.makeAccount(QStringLiteral("51"));
                // This account is not connected either, so the case also fixes the order of the
                // checks: being switched off is told before being offline.
                account->enable(false);
                return account;
            },
            &::accountDisabledError },
        { "not connected", [this] { return m_world.makeAccount(QStringLiteral("52")); }, &::accountNotConnectedError },
        { "list not loaded",
            [this] {
                signOnWriter(false);
                return m_account;
            },
            &::accountClNotLoadError },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        auto const outcome = watchResult(item.prepare()->changeXStatus());
        // Checked without draining events: these refusals are there as soon as the call returns.
        EXPECT_TRUE(outcome->failedWith(*item.expected));
    }
}

TEST_F(ConnectionWriterTest, AnAccountThatOutlivedItsZylAccountFailsEverySendAndCallsNothing)
{
    signOnWriter(true);
    // Unlike the Zyl account's, which is gone, so that the extended status is sent.
    m_account->updateProtocolExtStatus({ 1, QString(), QStringLiteral("busy") });
    // Moves the fixture's reference into a local one. The Zyl account is then taken out of the
    // manager, detached from the account and released, and the ASSERT below confirms that the
    // account no longer reaches it.
    Ptr<NKernel::CZylAccount> zylAccount = std::exchange(m_world.kernel.zylAccount, nullptr);
    m_world.kernel.manager().removeZylAccount(zylAccount);
    zylAccount->detachAccount(m_account);
    zylAccount = nullptr;
    ASSERT_FALSE(m_account->_zylAccount());
    settleEvents();
    // Still ready, so that every send reaches the point where it needs a cookie.
    ASSERT_TRUE(m_account->isConnectionReady());
    int const callsBefore = m_connection.calls().size();

    Ptr<NKernel::CAccount> const account = m_account;
    // The sends start as the list is built; the edit goes through its queue and needs the draining
    // below. The qualified name picks CConnectionWriter's own sendMessage, even if the account
    // overrides it.
    std::vector<std::pair<char const*, std::shared_ptr<ResultOutcome>>> const sends = {
        { "message",
            watchResult(account->NKernel::CConnectionWriter::sendMessage(
                Uin(QStringLiteral("5")), QHash<QString, QVariant> { { "text/plain", "x" } })) },
        { "search", watchResult(account->sendSearchRequest({ { "uin", "5" } }, false)) },
        { "extended status", watchResult(account->changeXStatus()) },
        { "status", watchResult(account->_setStatus(ContactStatus::Away)) },
        { "edit", watchResult(queueEdit([account] { return account->_sendAddGroup(QStringLiteral("g")); })) },
    };
    settleEvents();
    for (auto const& [name, outcome] : sends) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(outcome->failed);
    }
    // Compared as a total over all operations, so a call of any name made by one of the sends
    // would show.
    EXPECT_EQ(m_connection.calls().size(), callsBefore);
}

TEST_F(ConnectionWriterTest, TheOlderResultCarriesWhatTheUserIsToRead)
{
    struct Case
    {
        char const* name;
        std::exception const* error;
        QString message;
    };
    // Each kind of error has its own source for the text: the shown error puts "12" into its
    // template, the notification gives its message, a plain exception its what(), and a bare
    // protocol code is put into words with its number, 16 here.
    std::vector<Case> const cases = {
        { "shown error", new notification::CError(::accountDisabledError, QStringLiteral("12")),
            QStringLiteral("Аккаунт 12 отключен") },
        { "notification", new notify<kernel::accountNotReadyError>(QStringLiteral("m"), QStringLiteral("@error@"), {}),
            QStringLiteral("m") },
        { "plain", new std::logic_error("abc"), QStringLiteral("abc") },
        { "protocol code", new kernel::operationError(ProtocolErrors::UnknownError),
            QStringLiteral("Ошибка протокола (код 16): неизвестная ошибка") },
    };
    for (Case const& item : cases) {
        SCOPED_TRACE(item.name);
        // A new controller for each case, as each case fails its own result.
        sequence::deferred_result_controller<void> failing;
        // Watched before the failure is raised, so that the outcome can be seen both before and
        // after the event loop has run.
        auto const outcome = watchResult(NKernel::makeDefer(failing));
        failing.toException(sequence::exception(item.error));
        EXPECT_FALSE(outcome->failed) << "completes from the event loop";
        settleEvents();
        ASSERT_TRUE(outcome->failed);
        EXPECT_EQ(outcome->message(), item.message);
    }
}

} // namespace
