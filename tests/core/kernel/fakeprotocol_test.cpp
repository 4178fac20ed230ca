/*
 * Drives a loaded protocol plug-in from two sides: the connection interface that a kernel would
 * call, and a control interface that completes, fails or scripts the simulated network. What the
 * connection reports back is collected as text in m_account.events, and most checks compare that
 * whole list, so they fix the order of callbacks as well as their content. Requests carry a cookie
 * that comes back in their answer; 0 marks a report that no request asked for. The plug-in object
 * and its counters outlive a single test, so such values are compared with a reading taken
 * earlier.
 */
#include "fakes/fake_protocol_fixture.h"

#include <QDir>
#include <QPluginLoader>
#include <QPointer>

namespace {

// Ends in a separator, so the paths below are appended without a leading slash.
QString const kFakePrefix = fakeProtocolPrefix();

using Error = NZylNetwork::NErrors::ProtocolErrors;

TEST_F(FakeProtocolTest, RegistersItsTwoProtocolsWithTheirUinRules)
{
    ASSERT_EQ(2, m_manager->protocolCount());
    IProtocol* const mail = m_manager->protocolBySign("fakemail://");
    ASSERT_TRUE(mail);
    EXPECT_EQ(m_protocol->plugin(), mail->plugin());
    EXPECT_EQ(Network("fake"), mail->network());
    EXPECT_EQ("fakemail", mail->name());

    IPluginManager const& manager = *m_manager;
    EXPECT_EQ(Protocol("fake://"), manager.defaultProtocol("12-34", Network("fake")));
    EXPECT_EQ(Protocol("fakemail://"), manager.defaultProtocol("Me@Fake", Network("fake")));
    // Normalizing depends on the kind of uin: a numeric one loses blanks and dashes, so " 12-34 "
    // becomes "1234", while a mail address is put in lower case.
    EXPECT_EQ("1234", manager.normalizeAccountUin(" 12-34 ", Network("fake")));
    EXPECT_EQ("me@fake", manager.normalizeAccountUin("Me@Fake", Network("fake")));
    EXPECT_FALSE(m_protocol->plugin()->isSupportedUin("nick"));
    EXPECT_TRUE(connection().isValidUin("5-5"));
    EXPECT_FALSE(connection().isValidUin("a@b"));

    QPluginLoader loader(kFakePrefix + "lib/zyl/fakeprotocol.so");
    // A second loader on the same file hands out the same root object, so this shows that the
    // manager loaded the library from this very path.
    EXPECT_EQ(dynamic_cast<QObject*>(m_protocol->plugin()), loader.instance());
    EXPECT_EQ(kFakePrefix + "share/zyl/images/", m_control->imagesPath());
    EXPECT_EQ((QHash<QString, QByteArray> { { "text/plain", "UTF-8" } }), connection().mimeTypes());
}

TEST_F(FakeProtocolTest, ConnectionsStartOfflineAndAreCountedWhenDestroyed)
{
    EXPECT_EQ(csDisconnected, connection().state());
    EXPECT_EQ(ContactStatus(ContactStatus::Offline), connection().status());
    EXPECT_EQ(m_protocol, connection().protocol());

    // Both counters belong to the plug-in and may already include connections of other tests, so
    // only the differences are checked.
    int const destroyed = m_control->destroyedCount();
    int const live = m_control->connectionCount();
    connection().destroy();
    // The fixture's destructor destroys whatever connection is still set; without this line it
    // would destroy this one a second time.
    m_account.connection = nullptr;
    EXPECT_EQ(destroyed + 1, m_control->destroyedCount());
    EXPECT_EQ(live - 1, m_control->connectionCount());
}

TEST_F(FakeProtocolTest, SignOnShowsTheReadyStateBeforeTheStatus)
{
    connection().setStatus(ContactStatus::Away, 11);
    // Only the connecting state is reported at once. The answer with cookie 11 has to wait for
    // completeNetwork().
    EXPECT_EQ(QStringList { "state 2" }, m_account.events);

    ASSERT_TRUE(m_connection->completeNetwork());
    EXPECT_EQ((QStringList { "state 2", "state 5", "status 11" }), m_account.events);
    EXPECT_EQ(ContactStatus(ContactStatus::Away), connection().status());
    // The sign-on was the only pending step, so a second completion finds nothing to do.
    EXPECT_FALSE(m_connection->completeNetwork());
}

TEST_F(FakeProtocolTest, SignOffEndsTheCookieThenGoesOffline)
{
    signOn();
    connection().setStatus(ContactStatus::Offline, 12);
    EXPECT_TRUE(m_account.events.isEmpty());
    ASSERT_TRUE(m_connection->completeNetwork());
    // Cookie 12 is used up by the success, and the offline status that follows therefore carries
    // cookie 0.
    EXPECT_EQ((QStringList { "success 12", "status 0", "state 1" }), m_account.events);
    EXPECT_EQ(ContactStatus(ContactStatus::Offline), connection().status());
}

TEST_F(FakeProtocolTest, RefusedSignOnsAndLossesFollowTheContract)
{
    connection().setStatus(ContactStatus::Online, 3);
    ASSERT_TRUE(m_connection->failSignOn(Error::InvalidPassword));
    // An error is written as cookie, then code: "error 3 1" answers request 3 with
    // InvalidPassword. The fall back to offline follows with cookie 0.
    EXPECT_EQ((QStringList { "state 2", "error 3 1", "status 0", "state 1" }), m_account.events);

    signOn();
    // No request is open when the connection is lost, so the error comes with cookie 0, unlike the
    // refused sign-on above.
    m_connection->loseConnection(Error::ConflictError);
    EXPECT_EQ((QStringList { "error 0 13", "status 0", "state 1" }), m_account.events);
}

TEST_F(FakeProtocolTest, SetStatusAnswersAtOnceWhatItCannotStart)
{
    signOn();
    // signOn() has already made the connection Online, so asking for Online again is answered with
    // an error and starts nothing.
    connection().setStatus(ContactStatus::Online, 13);
    EXPECT_EQ(QStringList { "error 13 16" }, m_account.events) << "its own status";
    m_account.events.clear();
    connection().setStatus(ContactStatus::Unknown, 14);
    EXPECT_EQ(QStringList { "error 14 1" }, m_account.events);
    m_account.events.clear();

    connection().setStatus(ContactStatus::Away, 15);
    EXPECT_EQ(QStringList { "status 15" }, m_account.events) << "a presence change";
    // The script replaces the usual immediate success. In "error 16 16" the first number is the
    // cookie and the second the code of UnknownError, and the status stays Away.
    m_connection->script("setStatus", FakeAnswer { FakeAnswer::AtOnce, Error::UnknownError });
    connection().setStatus(ContactStatus::Online, 16);
    EXPECT_EQ(ContactStatus(ContactStatus::Away), connection().status());
    EXPECT_EQ((QStringList { "status 15", "error 16 16" }), m_account.events);
}

TEST_F(FakeProtocolTest, OfflineDuringAConnectGivesUpTheConnect)
{
    connection().setStatus(ContactStatus::Online, 1);
    connection().setStatus(ContactStatus::Away, 2);
    // Cookie 2 is refused because a connect is already running. Cookie 3 shows up twice, in an
    // error at once and in a success when the network step completes, while cookie 1 gets no event
    // of its own.
    connection().setStatus(ContactStatus::Offline, 3);
    EXPECT_EQ((QStringList { "state 2", "error 2 14", "error 3 5" }), m_account.events);
    ASSERT_TRUE(m_connection->completeNetwork());
    EXPECT_EQ(
        (QStringList { "state 2", "error 2 14", "error 3 5", "success 3", "status 0", "state 1" }), m_account.events);

    m_account.events.clear();
    // With the connect refused, the request fails at once and no connecting state is reported
    // before the error.
    m_connection->setConnectRefused(true);
    connection().setStatus(ContactStatus::Online, 4);
    EXPECT_EQ(QStringList { "error 4 16" }, m_account.events);
}

TEST_F(FakeProtocolTest, OperationsAreRecordedAndAnsweredByTheirScripts)
{
    signOn();
    // Three ways to answer: held until releaseNext(), not answered at all, and failed at once. The
    // operations without a script below are answered at once.
    m_connection->script("addGroup", FakeAnswer { FakeAnswer::OnRelease });
    m_connection->script("removeGroup", FakeAnswer { FakeAnswer::Never });
    m_connection->script("addContact", FakeAnswer { FakeAnswer::AtOnce, Error::AlreadyExists });

    connection().addGroup("friends", 21);
    connection().removeGroup(5, 22);
    connection().addContact("77", 5, 23, "Seven");
    // The returned numbers follow the order of the calls, and a message without any content is
    // counted as well.
    EXPECT_EQ(quint64(1), connection().sendMessage("77", { { "text/plain", QByteArray("hi") } }, 24));
    EXPECT_EQ(quint64(2), connection().sendMessage("77", {}, 25));
    connection().searchContact({ { "uin", "77" } }, 0, 26, false);
    connection().requestZylAuthCookie("77");
    EXPECT_EQ((QStringList { "error 23 7", "message 24", "message 25", "search 26", "error 0 11" }), m_account.events);

    // Only addGroup is held. An operation scripted as Never does not count, so the second release
    // finds nothing.
    EXPECT_EQ(1, m_connection->heldCount());
    EXPECT_TRUE(m_connection->releaseNext());
    EXPECT_FALSE(m_connection->releaseNext());
    EXPECT_EQ("success 21", m_account.events.last());

    QList<FakeCall> const calls = m_connection->calls();
    // The setStatus of signOn() is recorded as call 0, which puts addGroup at 1, removeGroup at 2,
    // addContact at 3, the two messages at 4 and 5, the search at 6 and the cookie request at 7.
    ASSERT_EQ(8, calls.size());
    EXPECT_EQ("addContact", calls[3].operation);
    EXPECT_EQ((QVariantList { "77", 5, "Seven" }), calls[3].arguments);
    EXPECT_EQ(quint64(23), calls[3].cookie);
    EXPECT_EQ("requestZylAuthCookie", calls[7].operation);
}

TEST_F(FakeProtocolTest, AnsweredRequestsReportAndDeleteThemselvesLater)
{
    // The hook answers from inside the callback, so the request is already accepted when
    // offerRequest() returns. The pointer stays usable afterwards only because the deletion is
    // deferred.
    m_account.onRequestHook = [](IConnectionRequest* a_request) { a_request->accept("ok"); };
    QStringList const before = m_control->requestAnswers();
    IConnectionRequest* const request
        = m_connection->offerRequest(IConnectionRequest::Authorization, { { "from", "77" }, { "reason", "hi" } });
    QPointer<QObject> const alive(request->getQObject());
    EXPECT_EQ("77", request->parameterValue("from").toString());
    // A second answer has no effect: the list of answers below gains "accept:ok" and nothing else.
    request->reject("twice");

    EXPECT_EQ(QStringList { "request 1" }, m_account.events);
    EXPECT_EQ(before + QStringList { "accept:ok" }, m_control->requestAnswers());
    EXPECT_TRUE(alive);
    // Deferred deletions have to be asked for by type here, since a plain sendPostedEvents()
    // outside a running event loop leaves them in the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
}

// A protocol plug-in whose init() answers false is left out and reported.
class RefusedProtocolTest : public ManagerTest
{
protected:
    RefusedProtocolTest()
    {
        QCoreApplication::setApplicationName(QStringLiteral("ZYL"));
        m_core->resolver = _new_ptr<IImagePathResolver>(new CImagePathResolver(m_application, kFakePrefix + "bin"));
        // The control is fetched before the manager loads anything, so that init() can be told to
        // fail in time. The library stays loaded when the temporary loader goes away.
        m_control = qobject_cast<IFakeProtocolControl*>(QPluginLoader(kLibrary).instance());
    }
    ~RefusedProtocolTest() override
    {
        // The plug-in object outlives this fixture, so a refusal left on would make later loads in
        // the same process fail too.
        if (m_control)
            m_control->setInitRefused(false);
    }

    QString const kLibrary = kFakePrefix + "lib/zyl/fakeprotocol.so";
    Ptr<IZylApplication> m_application = _new_ptr<IZylApplication>(new CFakeApplication);
    IFakeProtocolControl* m_control = nullptr;
};

TEST_F(RefusedProtocolTest, PluginWhoseInitFailsRegistersNothingAndIsReported)
{
    ASSERT_TRUE(m_control);
    m_control->setInitRefused(true);
    // Drops what was logged so far, so that the count at the end covers this load alone.
    takeLogs();
    m_manager->loadExternalPlugins();

    EXPECT_EQ(0, m_manager->protocolCount());
    EXPECT_FALSE(m_manager->protocolBySign("fake://"));
    EXPECT_EQ((QList<PluginLoadError> { { kLibrary, "init of the protocol plugin failed" } }), m_manager->loadErrors());
    EXPECT_EQ(1,
        countOf(
            atLevel(takeLogs(), mlog::LL_ERROR), L"Init of protocol plugin " + kLibrary.toStdWString() + L" failed"));
}

} // namespace
