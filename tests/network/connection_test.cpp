/*
 * Calls the operations of a connection as the kernel would and checks three things: which hook the
 * base class calls and with what arguments, how the resulting query is started, and what the
 * account hears when it ends. Hooks are scripted to complete, fail, throw or return null; without
 * a script the query stays pending until the test ends it. Most operations need a signed-on
 * connection, so tests call signOn() first, which also empties both call logs. Expected calls are
 * compared as text, where onError holds the cookie and then the error code.
 */
#include "fakes/connection_fixture.h"
#include "support/qt_printers.h"

#include <functional>

using namespace NZylNetwork;
using Error = NErrors::ProtocolErrors;

namespace {

// A connection that can be signed on.
class ConnectionTest : public ScriptedConnectionTest
{
protected:
    // Signs on with status 7 and forgets what the account heard.
    void signOn()
    {
        // The script has to be set before setStatus, because the query completes while that call
        // is still running and the state is checked right after it.
        m_connection->script(QStringLiteral("connect"), { QueryScript::Complete });
        m_connection->setStatus(ContactStatus::Online, 1);
        // A fatal assertion in a helper leaves only the helper, so the calling test still runs on
        // after a failed sign-on.
        ASSERT_EQ(csConnected, m_connection->state());
        m_account->calls.clear();
        m_connection->calls.clear();
    }
};

// An operation with a cookie, the hook it calls with its arguments, and
// what the account hears when the query completes and when it fails with 7.
struct OperationCase
{
    char const* name;
    // Receives the connection and the cookie to pass on, so that one loop can drive operations
    // with different signatures.
    std::function<void(IConnection&, quint64)> call;
    QString hook;
    // What the hook receives, without the cookie: the base class keeps that for the query and does
    // not hand it to the hook.
    QVariantList arguments;
    QString onComplete;
    QString onFailed;
};

QHash<QString, QVariant> const kProps { { QStringLiteral("caption"), QStringLiteral("Ann") } };

std::vector<OperationCase> operationCases()
{
    // These texts contain the cookie 9, so the test that compares them has to pass 9 as well.
    QString const success = QStringLiteral("onSuccess(9)");
    QString const failure = QStringLiteral("onError(9, 16)");
    return {
        { "addGroup", [](IConnection& c, quint64 k) { c.addGroup(QStringLiteral("friends"), k); },
            QStringLiteral("createAddGroupRequest"), { QStringLiteral("friends") }, success, failure },
        { "renameGroup",
            [](IConnection& c, quint64 k) { c.renameGroup(3, QStringLiteral("new"), QStringLiteral("old"), k); },
            QStringLiteral("createRenameGroupRequest"), { 3, QStringLiteral("new"), QStringLiteral("old") }, success,
            failure },
        { "removeGroup", [](IConnection& c, quint64 k) { c.removeGroup(3, k); },
            QStringLiteral("createRemoveGroupRequest"), { 3 }, success, failure },
        { "addContact",
            [](IConnection& c, quint64 k) { c.addContact(QStringLiteral("77"), 3, k, QStringLiteral("Ann")); },
            QStringLiteral("createAddContactRequest"), { QStringLiteral("77"), 3, QStringLiteral("Ann") }, success,
            failure },
        { "modifyContact", [](IConnection& c, quint64 k) { c.modifyContact(QStringLiteral("77"), kProps, k); },
            QStringLiteral("createModifyContactRequest"), { QStringLiteral("77"), kProps }, success, failure },
        { "moveContact", [](IConnection& c, quint64 k) { c.moveContact(QStringLiteral("77"), 4, 3, k); },
            QStringLiteral("createMoveContactRequest"), { QStringLiteral("77"), 4, 3 }, success, failure },
        { "removeContact", [](IConnection& c, quint64 k) { c.removeContact(QStringLiteral("77"), 3, k); },
            QStringLiteral("createRemoveContactRequest"), { QStringLiteral("77"), 3 }, success, failure },
        { "sendMessage", [](IConnection& c, quint64 k) { c.sendMessage(QStringLiteral("77"), kProps, k); },
            QStringLiteral("createSendMessageRequest"), { QStringLiteral("77"), kProps },
            QStringLiteral("onMessageSended(9)"), failure },
        { "requestAvatar", [](IConnection& c, quint64 k) { c.requestAvatar(QStringLiteral("77"), k); },
            QStringLiteral("createAvatarRequest"), { QStringLiteral("77") }, success, failure },
        { "saveMyAvatar", [](IConnection& c, quint64 k) { c.saveMyAvatar(QByteArray("png"), k); },
            QStringLiteral("createUploadAvatarRequest"), { QByteArray("png") }, success, failure },
        { "changeXStatus", [](IConnection& c, quint64 k) { c.changeXStatus(k); },
            QStringLiteral("createChangeExStatusRequest"), {}, success, failure },
        { "saveMyInfo", [](IConnection& c, quint64 k) { c.saveMyInfo(kProps, k); },
            QStringLiteral("createSetInfoRequest"), { kProps }, success, failure },
        { "search",
            [](IConnection& c, quint64 k) {
                // Neither the cookie nor the last flag reaches the hook, which gets just the
                // details and the number 2. requestContactInfo uses the same hook with a uin built
                // from the contact and the number 0.
                c.searchContact({ { QStringLiteral("uin"), QStringLiteral("77") } }, 2, k, false);
            },
            QStringLiteral("createSearchRequest"),
            { QHash<QString, QVariant> { { QStringLiteral("uin"), QStringLiteral("77") } }, 2 },
            QStringLiteral("onSearchEnded(9, -1)"), QStringLiteral("onError(9, 8)") },
        { "requestContactInfo", [](IConnection& c, quint64 k) { c.requestContactInfo(QStringLiteral("77"), k); },
            QStringLiteral("createSearchRequest"),
            { QHash<QString, QVariant> { { QStringLiteral("uin"), QStringLiteral("77") } }, 0 },
            QStringLiteral("onSearchEnded(9, -1)"), QStringLiteral("onError(9, 8)") },
    };
}

TEST_F(ConnectionTest, EachOperationRunsItsQueryUnderTheCookieAndReportsItsEnd)
{
    signOn();
    for (OperationCase const& c : operationCases()) {
        SCOPED_TRACE(c.name);
        // Each operation runs twice on the same signed-on connection, once to a completed query
        // and once to a failed one; clearing both logs keeps the runs apart.
        for (bool const completes : { true, false }) {
            m_account->calls.clear();
            m_connection->calls.clear();
            c.call(*m_connection, 9);
            ASSERT_EQ(1, m_connection->calls.size());
            EXPECT_EQ(c.hook, m_connection->calls.first().hook);
            EXPECT_EQ(c.arguments, m_connection->calls.first().arguments);
            CScriptedQuery* const query = m_connection->lastQuery();
            ASSERT_TRUE(query);
            // The query has been started exactly once and carries the cookie by the time the
            // operation returns, but the account hears nothing until the query ends.
            EXPECT_EQ(1, query->starts);
            EXPECT_EQ(quint64(9), query->actionCookie());
            EXPECT_TRUE(heard().isEmpty());
            if (completes)
                query->finish();
            else
                query->fail(Error::AlreadyExists);
            // The recorded error is not passed on: AlreadyExists becomes 16 for most operations
            // and 8 for the two searches.
            EXPECT_EQ(QStringList { completes ? c.onComplete : c.onFailed }, heard());
        }
    }
}

// A network without the operation says so, and the kernel tells the user in
// those words; any other failure of the query stays an unknown error.
TEST_F(ConnectionTest, AQueryTheNetworkCannotServeFailsItsCookieAsNotImplemented)
{
    signOn();
    for (OperationCase const& c : operationCases()) {
        // Skips the two searches, whose failures are reported with code 8 instead of 16.
        if (c.onFailed != QStringLiteral("onError(9, 16)"))
            continue;
        SCOPED_TRACE(c.name);
        m_account->calls.clear();
        c.call(*m_connection, 9);
        CScriptedQuery* const query = m_connection->lastQuery();
        ASSERT_TRUE(query);
        query->fail(Error::NoImplement);
        EXPECT_EQ(QStringList { QStringLiteral("onError(9, 11)") }, heard());
    }
}

TEST_F(ConnectionTest, AHookThatThrowsOrAnswersNullFailsItsCookieWithUnknownError)
{
    signOn();
    // Covers the ways to end up without a running query: the hook throws, the hook returns null,
    // or the query itself throws when started. Each must give one onError with code 16 under its
    // own cookie, and no exception may reach the caller.
    m_connection->scriptThrow(QStringLiteral("createAddGroupRequest"));
    m_connection->scriptNull(QStringLiteral("createSetInfoRequest"));
    m_connection->scriptNull(QStringLiteral("createSendMessageRequest"));
    m_connection->script(QStringLiteral("createAvatarRequest"), { QueryScript::Throw });

    EXPECT_NO_THROW(m_connection->addGroup(QStringLiteral("g"), 11));
    m_connection->saveMyInfo(kProps, 12);
    // With no query there is no message id to return, so the answer is 0.
    EXPECT_EQ(quint64(0), m_connection->sendMessage(QStringLiteral("77"), kProps, 13));
    EXPECT_NO_THROW(m_connection->requestAvatar(QStringLiteral("77"), 14));
    EXPECT_EQ((QStringList { "onError(11, 16)", "onError(12, 16)", "onError(13, 16)", "onError(14, 16)" }), heard());
}

TEST_F(ConnectionTest, MessagesAnswerTheIdTheirQueryCarriesBeforeItStarts)
{
    signOn();
    m_connection->nextMessageId = 41;
    // The query completes inside sendMessage, yet the id is still returned, which shows that it is
    // read before the query is started and can end.
    m_connection->script(QStringLiteral("createSendMessageRequest"), { QueryScript::Complete });
    EXPECT_EQ(quint64(41), m_connection->sendMessage(QStringLiteral("77"), kProps, 5));
    EXPECT_EQ(quint64(42), m_connection->sendMessage(QStringLiteral("77"), kProps, 6));
    EXPECT_EQ((QStringList { "onMessageSended(5)", "onMessageSended(6)" }), heard());
    EXPECT_EQ(QVariant(3), m_connection->saveMyAvatar(QByteArray("png"), 7)) << "the protocol's hash";
}

TEST_F(ConnectionTest, SignOnReportsReadyThenTheStatusItReached)
{
    m_connection->setStatus(ContactStatus::Away, 3);
    EXPECT_EQ(QStringList { "connect" }, m_connection->hooks());
    // The target status holds the requested status while the sign-on is pending and returns to
    // Unknown once that status is reached.
    EXPECT_EQ(ContactStatus(ContactStatus::Away), m_connection->targetStatus());
    EXPECT_TRUE(heard().isEmpty());

    m_connection->lastQuery()->finish();
    // The state is reported before the status, and the cookie comes with the status: 3 is the
    // cookie from setStatus and 6 stands for Away.
    EXPECT_EQ((QStringList { "onStateChanged(5, 1)", "onStatusChanged(3, 6)" }), heard());
    EXPECT_EQ(ContactStatus(ContactStatus::Unknown), m_connection->targetStatus());
}

TEST_F(ConnectionTest, AFailedSignOnReportsItsCodeThenOffline)
{
    struct Case
    {
        Error recorded;
        int reported;
    };
    // A wrong password and a wrong login share code 1, a network error gives 12, and a failure
    // that recorded no error is still reported, as 16.
    for (Case const& c : { Case { Error::InvalidPassword, 1 }, Case { Error::InvalidLogin, 1 },
             Case { Error::NetworkError, 12 }, Case { Error::NoError, 16 } }) {
        SCOPED_TRACE(c.recorded);
        m_account->calls.clear();
        m_connection->script(QStringLiteral("connect"), { QueryScript::Fail, c.recorded });
        m_connection->setStatus(ContactStatus::Online, 5);
        // The error comes first under the caller's cookie, then the offline status, then the
        // state. Ending disconnected is also what lets the next round of the loop sign on again.
        EXPECT_EQ((QStringList { QStringLiteral("onError(5, %1)").arg(c.reported), "onStatusChanged(0, 1)",
                      "onStateChanged(1, 1)" }),
            heard());
        EXPECT_EQ(csDisconnected, m_connection->state());
    }
}

TEST_F(ConnectionTest, SetStatusAnswersAtOnceWhatItCannotStart)
{
    m_connection->setStatus(ContactStatus::Offline, 1);
    m_connection->setStatus(ContactStatus::Unknown, 2);
    m_connection->scriptNull(QStringLiteral("connect"));
    m_connection->setStatus(ContactStatus::Online, 3);
    // Going offline when already offline gives 16, the Unknown status gives 1, and a null query
    // from "connect" gives 16. The first two are turned down before any hook is called, so
    // "connect" appears once.
    EXPECT_EQ((QStringList { "onError(1, 16)", "onError(2, 1)", "onError(3, 16)" }), heard());
    EXPECT_EQ(QStringList { "connect" }, m_connection->hooks());
    EXPECT_EQ(ContactStatus(ContactStatus::Online), m_connection->targetStatus());
    EXPECT_EQ(ContactStatus(ContactStatus::Offline), m_connection->status());
}

TEST_F(ConnectionTest, WhileConnectingOnlyOfflineIsTakenAndItDisconnects)
{
    // Sets the state directly, which leaves the connection between offline and online without a
    // sign-on query.
    m_connection->setState(csConnecting, 0, Error::NoError);
    m_connection->setStatus(ContactStatus::Away, 4);
    m_connection->setStatus(ContactStatus::Offline, 5);
    // In onError(5, 5) the first number is the cookie and the second the code. Away is refused
    // with 14 and calls no hook, while Offline passes its cookie on to "disconnect".
    EXPECT_EQ((QStringList { "onStateChanged(2, 1)", "onError(4, 14)", "onError(5, 5)" }), heard());
    EXPECT_EQ(QStringList { "disconnect" }, m_connection->hooks());
    EXPECT_EQ(QVariantList { quint64(5) }, m_connection->calls.first().arguments);
}

TEST_F(ConnectionTest, StatusChangesBetweenOnlineStatusesRunTheirQuery)
{
    signOn();
    // Asking for the status already held is refused with 16 and creates no query, so the hook list
    // below holds only the change to Away.
    m_connection->setStatus(ContactStatus::Online, 6);
    m_connection->setStatus(ContactStatus::Away, 7);
    ASSERT_EQ(QStringList { "createChangeStatusRequest" }, m_connection->hooks());
    EXPECT_EQ(QVariantList { int(ContactStatus::Away) }, m_connection->calls.first().arguments);
    m_connection->lastQuery()->finish();
    m_connection->setStatus(ContactStatus::DoNotDisturb, 8);
    m_connection->lastQuery()->fail(Error::NotFound);
    EXPECT_EQ((QStringList { "onError(6, 16)", "onStatusChanged(7, 6)", "onError(8, 16)" }), heard());
    // A failed change leaves the last status reached, Away, and clears the target.
    EXPECT_EQ(ContactStatus(ContactStatus::Away), m_connection->status());
    EXPECT_EQ(ContactStatus(ContactStatus::Unknown), m_connection->targetStatus());

    m_connection->setStatus(ContactStatus::Offline, 9);
    EXPECT_EQ("disconnect", m_connection->hooks().last());
    // The disconnect hook alone does not end the session. The cookie 9 is answered when the
    // protocol reports csDisconnected with it, and success is then heard before the offline status
    // and state.
    m_connection->setState(csDisconnected, 9, Error::NoError);
    // mid(3) skips the three calls already compared above.
    EXPECT_EQ((QStringList { "onSuccess(9)", "onStatusChanged(0, 1)", "onStateChanged(1, 1)" }), heard().mid(3));
}

TEST_F(ConnectionTest, ReadyTwiceAndLossesFollowTheStateRules)
{
    signOn();
    m_connection->setState(csConnected, 3, Error::NoError);
    m_connection->setState(csDisconnected, 0, Error::ConflictError);
    m_connection->setState(csDisconnected, 0, Error::NoError);
    // Reporting csConnected again gives onError(3, 0) and no state change. A loss with an error is
    // preceded by that error under cookie 0, and a second csDisconnected repeats the status and
    // state without an error.
    EXPECT_EQ((QStringList { "onError(3, 0)", "onError(0, 13)", "onStatusChanged(0, 1)", "onStateChanged(1, 1)",
                  "onStatusChanged(0, 1)", "onStateChanged(1, 1)" }),
        heard());
}

TEST_F(ConnectionTest, SearchChecksTheConnectionAndTheUinFirst)
{
    QHash<QString, QVariant> const byUin { { QStringLiteral("uin"), QStringLiteral("77") } };
    // Not signed on yet, so the search ends with 9 before the uin is looked at.
    m_connection->searchContact(byUin, 0, 1, false);
    EXPECT_EQ((QStringList { "onError(1, 9)" }), heard());
    signOn();
    // The fixture registers its protocol with the pattern \d+, which "nick" does not match, so the
    // search ends with 10 and creates no query.
    m_connection->searchContact({ { QStringLiteral("uin"), QStringLiteral("nick") } }, 0, 2, false);
    EXPECT_EQ((QStringList { "onError(2, 10)" }), heard());
    EXPECT_TRUE(m_connection->hooks().isEmpty());

    m_account->calls.clear();
    // With the flag set, the uin is reported as found and the cookie is answered at once, without
    // waiting for the network. The query still runs, but under cookie 0, so that its end does not
    // answer the same cookie twice.
    m_connection->searchContact(byUin, 0, 3, true);
    EXPECT_EQ((QStringList { "onContactFound(77, {uin: 77})", "onSuccess(3)" }), heard());
    ASSERT_EQ(QStringList { "createSearchRequest" }, m_connection->hooks());
    EXPECT_EQ(quint64(0), m_connection->lastQuery()->actionCookie());
    m_connection->lastQuery()->finish();
    EXPECT_EQ(2, heard().size()) << "a search without a cookie reaches the account no more";
}

TEST_F(ConnectionTest, UnsupportedOperationsAndFilesFollowTheBase)
{
    m_connection->requestOfflineMessages();
    m_connection->requestZylAuthCookie(QStringLiteral("77"));
    m_connection->requestContactList();
    m_connection->sendFiles(QStringLiteral("77"), { QStringLiteral("/tmp/a") });
    // Of the three requests only two are answered with code 11, both under cookie 0 because these
    // calls take no cookie.
    EXPECT_EQ((QStringList { "onError(0, 11)", "onError(0, 11)" }), heard());
    // Sending files works without a sign-on here: the hook creates the request, which then calls
    // "accepted" on the connection with an empty string.
    EXPECT_EQ((QStringList { "createSendFilesRequest", "accepted" }), m_connection->hooks());
    EXPECT_EQ(QVariantList { QString() }, m_connection->calls.last().arguments);
    EXPECT_EQ(m_protocol->mimeTypes(), m_connection->mimeTypes());
    EXPECT_EQ(m_protocol, m_connection->protocol());
}

} // namespace
