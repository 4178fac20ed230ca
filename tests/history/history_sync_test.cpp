#include "history/fakes/kernel_history_world.h"

#include "historyquery.h"
#include "notification/fakes/fake_gui_core.h"
#include "support/recording_sink.h"
#include "support/test_application.h"
#include "zylserverconnection.h"

#include <weftline/logger/levels.h>
#include <weftline/notification/inotification_center.h>
#include <zyl/kernel/italker.h>
#include <zyl/plugins/ihistoryquery.h>
#include <zyl/settings/isettingsplugin.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

char const kNewConversation[] = "zyl.history.conversation.new";
char const kPost[] = "zyl.history.post";
constexpr quint64 kFirstServerId = quint64(1) << 40;

int countOf(std::vector<std::wstring> const& a_lines, std::wstring const& a_text)
{
    return int(std::count(a_lines.begin(), a_lines.end(), a_text));
}

// What a query announced, and how often it raised progress().
struct QueryWatch
{
    explicit QueryWatch(Ptr<IHistoryQuery> const& a_query)
        : query(a_query)
        , conversations(a_query->getQObject(), SIGNAL(conversation(ConversationPtr)))
        , messages(a_query->getQObject(), SIGNAL(message(MessagePtr)))
        , progress(a_query->getQObject(), SIGNAL(progress()))
    {
    }

    QList<Ptr<IConversation>> announcedConversations() const
    {
        QList<Ptr<IConversation>> found;
        for (QList<QVariant> const& arguments : conversations)
            found.append(arguments.first().value<ConversationPtr>());
        return found;
    }

    QList<Ptr<IMessage>> announcedMessages() const
    {
        QList<Ptr<IMessage>> found;
        for (QList<QVariant> const& arguments : messages)
            found.append(arguments.first().value<MessagePtr>());
        return found;
    }

    Ptr<IHistoryQuery> query;
    QSignalSpy conversations;
    QSignalSpy messages;
    QSignalSpy progress;
};

// What the user is shown: a recording GUI core as the world's
// notification handler.
class ShownPopups
{
public:
    explicit ShownPopups(Ptr<CWorldApplication> const& a_application)
        : m_application(a_application)
    {
        m_application->gui = m_gui;
        CTestApplication::instance()->setNotificationHandler(m_application);
        sharedNotificationCenter()->registerHandler(m_gui, EventLoopPhase);
        processPostedEvents();
        m_gui->takePopups();
    }

    ~ShownPopups()
    {
        sharedNotificationCenter()->unregisterHandler(m_gui, EventLoopPhase);
        CTestApplication::instance()->setNotificationHandler(Ptr<IZylApplication>());
        m_application->gui = nullptr;
        processPostedEvents();
    }

    ShownPopups(ShownPopups const&) = delete;
    ShownPopups& operator=(ShownPopups const&) = delete;

    // The texts shown since the last call, one a line.
    std::string take()
    {
        processPostedEvents();
        QStringList texts;
        for (CFakeGuiCore::Popup const& popup : m_gui->takePopups())
            texts << popup.text;
        return texts.join(QLatin1Char('\n')).toStdString();
    }

private:
    Ptr<CWorldApplication> m_application;
    Ptr<CFakeGuiCore> m_gui = _new_ptr(new CFakeGuiCore);
};

class HistorySyncTest : public KernelHistoryTest
{
protected:
    // The exchange is stored before the service signs in: the passes until
    // then find nothing to sync with, however long the storing takes, and
    // the first one after it syncs the whole exchange.
    void startRecorded()
    {
        makeWorld();
        m_started.start();
        activate();
        recordExchange();
        login();
    }

    // Waits until both messages hold their service ids.
    void waitSynced()
    {
        ASSERT_TRUE(waitFor([this] {
            return column(QStringLiteral("SELECT COUNT(*) FROM Messages WHERE ServerId > 0")).value(0).toInt() == 2;
        }));
    }

    // Lets the answers still queued arrive.
    static void settle()
    {
        for (int round = 0; round < 16; ++round)
            QCoreApplication::processEvents();
    }

    // The log has taken no error line since it was last emptied.
    static void expectNoErrorLines()
    {
        std::vector<std::wstring> const errors = logRecords().take(mlog::LL_ERROR);
        EXPECT_TRUE(errors.empty()) << QString::fromStdWString(errors.front()).toStdString();
    }

    Ptr<IHistoryQuery> query()
    {
        Ptr<IHistoryQuery> const made = plugin()->createQuery(m_world->zylAccount);
        made->addTalker(m_incoming->from());
        return made;
    }

    // The service refuses new connections and drops its session: the
    // history's connection is found reconnecting, and the log so far is
    // read. a_port is where the service can start again.
    void takeTheServiceAway(quint16& a_port)
    {
        a_port = m_service.port();
        m_service.refuseConnections();
        m_service.session()->drop();
        Ptr<NZylServer::CZylServerConnection> const connection = m_world->server()->connection(m_world->zylAccount);
        ASSERT_TRUE(waitFor([&connection] { return connection->isReconnecting(); }));
        logRecords().take();
    }

    // The service goes away under a signed-in history and comes back while
    // a listing waits for it; a_go takes the connection away in the turn
    // between the poll that found the service and the listing's call.
    void expectAQuietListingWhenTheConnectionGoesBeforeTheCall(std::function<void()> const& a_go)
    {
        m_service.options.loginsOutliveStreams = true;
        startRecorded();
        waitSynced();
        ShownPopups shown(m_world->application);
        quint16 port = 0;
        ASSERT_NO_FATAL_FAILURE(takeTheServiceAway(port));
        std::vector<std::wstring> errors;
        bool answering = false;
        bool serverAsked = false;
        auto const read = [&] {
            for (CRecordingSink::Record const& record : logRecords().take()) {
                if (record.level <= mlog::LL_ERROR)
                    errors.push_back(record.message);
                answering = answering || record.message == L"service signed in: the listing asks it";
                serverAsked = serverAsked || record.message.rfind(L"query conversations from server", 0) == 0;
            }
        };
        QueryWatch viewer(query());
        {
            // The listing's wait at full length, beyond the reconnection's.
            timeSeam::CScopedScale const fullWait(1.0);
            viewer.query->process();
        }
        ASSERT_TRUE(waitFor([&] { return viewer.conversations.count() == 1; })) << "the local one at once";
        read();
        ASSERT_FALSE(answering);
        ASSERT_TRUE(m_service.start(port));
        // One turn at a time: the poll that finds the service leaves the
        // call to it to a later turn.
        QElapsedTimer waited;
        waited.start();
        while (!answering && waited.elapsed() < 30000) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            read();
        }
        ASSERT_TRUE(answering);
        ASSERT_FALSE(serverAsked);
        a_go();
        settle();
        read();
        EXPECT_TRUE(serverAsked);
        EXPECT_EQ(shown.take(), "");
        EXPECT_EQ(errors, std::vector<std::wstring>());
        EXPECT_EQ(viewer.conversations.count(), 1);
    }

    QElapsedTimer m_started;
};

TEST_F(HistorySyncTest, TheConversationGoesFirstThenBothMessagesInOnePostThenNothing)
{
    startRecorded();
    ASSERT_TRUE(waitFor([this] { return calls(kNewConversation) == 1; }));
    // A coarse timer may fire up to 5% of its interval early.
    EXPECT_GE(m_started.elapsed(), timeSeam::scaled(NHistory::CHistory::kSyncDelay).count() * 95 / 100);
    EXPECT_EQ(calls(kPost), 0) << "the messages wait for their conversation's id";

    waitSynced();
    EXPECT_EQ(calls(kPost), 1);
    QList<NSandbox::RecordedRequest> const requests = m_service.requests();
    auto const post = std::find_if(requests.begin(), requests.end(),
        [](NSandbox::RecordedRequest const& a_request) { return a_request.method == kPost; });
    ASSERT_NE(post, requests.end());
    EXPECT_EQ(post->params["messages"].size(), 2u);
    EXPECT_EQ(column(QStringLiteral("SELECT ServerId FROM Conversations")), (QVariantList { kFirstServerId }));
    QVariantList const messageIds = column(QStringLiteral("SELECT ServerId FROM Messages ORDER BY ServerId"));
    QVariantList expected;
    for (auto const& stored : m_service.options.history.messages)
        expected.append(QVariant::fromValue<quint64>(stored.first));
    EXPECT_EQ(messageIds.size(), 2);
    EXPECT_EQ(QVariant(messageIds.value(0).toULongLong()), expected.value(0));
    EXPECT_EQ(QVariant(messageIds.value(1).toULongLong()), expected.value(1));

    // A third pass finds nothing to send.
    int const requestCount = m_service.requests().size();
    logRecords().take();
    ASSERT_TRUE(waitFor([] { return countOf(logRecords().take(mlog::LL_TRACE), L"sync non synced messages 0") > 0; }));
    EXPECT_EQ(calls(kNewConversation), 1);
    EXPECT_EQ(calls(kPost), 1);
    EXPECT_EQ(m_service.requests().size(), requestCount);
}

TEST_F(HistorySyncTest, WithoutServerHistoryThePassesSendNothing)
{
    makeWorld();
    login();
    activate();
    m_world->settings()->setSetting(QStringLiteral("use server history"), false, QStringLiteral("zyl server"));
    recordExchange();
    int notNeeded = 0;
    ASSERT_TRUE(waitFor([&notNeeded] {
        notNeeded += countOf(logRecords().take(mlog::LL_TRACE), L"sync not need");
        return notNeeded >= 3;
    }));
    EXPECT_EQ(notNeeded, 3);
    EXPECT_EQ(calls(kNewConversation), 0);
    EXPECT_EQ(calls(kPost), 0);
}

TEST_F(HistorySyncTest, ARefusedPostBringsItsMessagesBackInTheNextPass)
{
    m_service.options.answers.insert(QString::fromLatin1(kPost), NSandbox::ServiceAnswer::fault(3000, "refused"));
    startRecorded();
    ASSERT_TRUE(waitFor([this] { return calls(kPost) == 1; }));
    m_service.options.answers.remove(QString::fromLatin1(kPost));
    waitSynced();
    EXPECT_EQ(calls(kPost), 2);
    EXPECT_EQ(m_service.options.history.messages.size(), 2u);
}

TEST_F(HistorySyncTest, AListingQueryAnnouncesTheLiveConversationFromBothSources)
{
    startRecorded();
    waitSynced();
    QueryWatch watch(query());
    watch.query->setLast(1);
    watch.query->process();
    ASSERT_TRUE(waitFor([&watch] { return watch.conversations.count() == 2 && watch.messages.count() == 4; }));
    Ptr<IConversation> const live = m_incoming->conversation();
    EXPECT_EQ(watch.announcedConversations(), (QList<Ptr<IConversation>> { live, live }));
    QList<Ptr<IMessage>> const announced = watch.announcedMessages();
    for (Ptr<IMessage> const& message : { m_incoming, m_reply })
        EXPECT_EQ(announced.count(message), 2);
    ASSERT_TRUE(waitFor([&watch] { return watch.query->numberOfReceivedMessages() == 4; }));
    EXPECT_EQ(watch.query->numberOfRequestedConversation(), 2);
    EXPECT_EQ(watch.query->numberOfReceivedConversation(), 2);
    EXPECT_EQ(watch.query->numberOfRequestedMessages(), 4);
    EXPECT_EQ(watch.query->numberOfReceivedMessages(), 4);
}

// The pattern goes as typed; the service finds it whatever its case.
TEST_F(HistorySyncTest, APatternQueryFindsTheMessageOnTheService)
{
    startRecorded();
    waitSynced();
    for (char const* pattern : { "Ответ", "ответ", "ОТВЕТ" }) {
        SCOPED_TRACE(pattern);
        QueryWatch watch(query());
        watch.query->setPattern(QString::fromUtf8(pattern));
        watch.query->process();
        ASSERT_TRUE(waitFor([&watch] { return watch.messages.count() == 1; }));
        EXPECT_EQ(watch.announcedConversations(), (QList<Ptr<IConversation>> { m_incoming->conversation() }));
        EXPECT_EQ(watch.announcedMessages(), (QList<Ptr<IMessage>> { m_reply }));
        EXPECT_EQ(m_service.options.history.lastSubject, pattern);
        // The result, the conversation, its id list and the message.
        EXPECT_EQ(watch.progress.count(), 4);
        EXPECT_EQ(watch.query->numberOfReceivedConversation(), 1);
        EXPECT_EQ(watch.query->numberOfReceivedMessages(), 1);
    }
}

TEST_F(HistorySyncTest, AStoppedQueryCountsWhatArrivesAndAnnouncesNothing)
{
    startRecorded();
    waitSynced();
    QueryWatch watch(query());
    watch.query->setLast(1);
    watch.query->process();
    check_cast<NHistory::CHistoryQuery>(watch.query)->endProcess();
    ASSERT_TRUE(waitFor([&watch] { return watch.query->numberOfRequestedConversation() == 2; }));
    settle();
    EXPECT_EQ(watch.query->numberOfReceivedConversation(), 0);
    EXPECT_EQ(watch.conversations.count(), 0);
    EXPECT_EQ(watch.messages.count(), 0);
}

// Listings still waiting on the service when the service drops the stream,
// the chat's preload and the viewer's, fail without an error line or a
// pop-up: the stream reports its own end.
TEST_F(HistorySyncTest, AListingCutByTheStreamsEndLogsNoError)
{
    char const browse[] = "zyl.history.history.browse";
    startRecorded();
    waitSynced();
    ShownPopups shown(m_world->application);
    m_service.options.answers.insert(QString::fromLatin1(browse), NSandbox::ServiceAnswer::silence());
    QueryWatch preload(query());
    preload.query->setLast(1);
    preload.query->process();
    QueryWatch viewer(query());
    viewer.query->process();
    ASSERT_TRUE(waitFor(
        [&] { return calls(browse) == 2 && preload.conversations.count() == 1 && viewer.conversations.count() == 1; }));
    logRecords().take();
    m_service.session()->drop();
    Ptr<NZylServer::CZylServerConnection> const connection = m_world->server()->connection(m_world->zylAccount);
    ASSERT_TRUE(waitFor([&connection] { return connection->isReconnecting(); }));
    settle();
    expectNoErrorLines();
    EXPECT_EQ(shown.take(), "");
    EXPECT_EQ(preload.conversations.count(), 1) << "the local one alone";
    EXPECT_EQ(viewer.conversations.count(), 1) << "the local one alone";
}

// The viewer's listing while the service is away, as while it restarts:
// the local history comes at once and no error is shown. A service still
// away when the wait runs out leaves the listing to the local history; one
// that is back within it, through the connection's own reconnection, adds
// its conversation.
TEST_F(HistorySyncTest, WhileTheServiceIsAwayAListingShowsTheLocalHistoryAndTheServicesOnceItIsBack)
{
    m_service.options.loginsOutliveStreams = true;
    startRecorded();
    waitSynced();
    ShownPopups shown(m_world->application);
    quint16 port = 0;
    ASSERT_NO_FATAL_FAILURE(takeTheServiceAway(port));
    std::vector<std::wstring> lines;
    auto const logged = [&lines](std::wstring const& a_text) {
        for (CRecordingSink::Record const& record : logRecords().take()) {
            if (record.level <= mlog::LL_ERROR)
                lines.push_back(record.message);
            if (record.message == a_text)
                return true;
        }
        return false;
    };

    QueryWatch away(query());
    away.query->process();
    ASSERT_TRUE(waitFor([&] { return away.conversations.count() == 1; })) << "the local one at once";
    EXPECT_TRUE(waitFor([&] { return logged(L"service not answering: the listing holds the local history only"); }));
    EXPECT_EQ(shown.take(), "");
    EXPECT_EQ(lines, std::vector<std::wstring>());

    QueryWatch back(query());
    {
        // Only the listing's wait at full length: the reconnection keeps
        // the pace it was given.
        timeSeam::CScopedScale const fullWait(1.0);
        back.query->process();
    }
    ASSERT_TRUE(waitFor([&] { return back.conversations.count() == 1; }));
    ASSERT_TRUE(m_service.start(port));
    ASSERT_TRUE(waitFor([&] { return back.conversations.count() == 2 && back.messages.count() == 4; }))
        << "the service's one once it is back";
    EXPECT_EQ(shown.take(), "");
    EXPECT_EQ(away.conversations.count(), 1) << "a listing that gave up stays local";
    logged(std::wstring());
    EXPECT_EQ(lines, std::vector<std::wstring>());
}

// A service restarted under the signed-on client has lost the login the
// reconnected stream still counts on: the requests it refuses as not logged
// in, the viewer's listing among them, show no error.
TEST_F(HistorySyncTest, AListingRefusedForALostLoginShowsNoError)
{
    startRecorded();
    waitSynced();
    ShownPopups shown(m_world->application);
    m_service.session()->drop();
    Ptr<NZylServer::CZylServerConnection> const connection = m_world->server()->connection(m_world->zylAccount);
    ASSERT_TRUE(waitFor([&connection] { return connection->isReconnecting(); }));
    ASSERT_TRUE(waitFor([&connection] { return connection->isStreaming(); }));
    logRecords().take();
    QueryWatch viewer(query());
    viewer.query->process();
    ASSERT_TRUE(waitFor([&] { return !connection->isAuthorized() && viewer.conversations.count() == 1; }));
    settle();
    EXPECT_EQ(shown.take(), "");
    expectNoErrorLines();
}

// A listing that waits for a service that is away asks it a turn after a
// poll found it signed in again; its connection, being made again, may be
// gone by then, or between two streams. The viewer keeps the local
// history, and no error is logged or shown.
TEST_F(HistorySyncTest, AListingWhoseServiceConnectionGoesBeforeItsCallKeepsTheLocalHistoryQuietly)
{
    expectAQuietListingWhenTheConnectionGoesBeforeTheCall(
        [this] { m_world->server()->disconnect(m_world->zylAccount); });
}

TEST_F(HistorySyncTest, AListingWhoseServiceStreamGoesDownBeforeItsCallKeepsTheLocalHistoryQuietly)
{
    expectAQuietListingWhenTheConnectionGoesBeforeTheCall(
        [this] { m_world->server()->connection(m_world->zylAccount)->disconnectFromServer(); });
}

// Queries still running when the history closes, as at the user's quit, end
// without an error line: the close ends them.
TEST_F(HistorySyncTest, QueriesCutByTheHistorysCloseLogNoError)
{
    startRecorded();
    waitSynced();
    QueryWatch listing(query());
    listing.query->process();
    QueryWatch preload(query());
    preload.query->setLast(1);
    preload.query->process();
    logRecords().take();
    sequence::deferred_result<void> const closed = history()->close();
    ASSERT_TRUE(waitFor([&closed] { return closed.is_complited(); }));
    settle();
    expectNoErrorLines();
}

TEST_F(HistorySyncTest, NoMessageTextReachesTheLog)
{
    startRecorded();
    waitSynced();
    QueryWatch listing(query());
    listing.query->process();
    QueryWatch search(query());
    search.query->setPattern(QStringLiteral("Привет"));
    search.query->process();
    ASSERT_TRUE(waitFor([&] { return listing.messages.count() == 4 && search.messages.count() == 1; }));
    for (CRecordingSink::Record const& record : logRecords().take()) {
        for (wchar_t const* text : { L"Привет", L"Ответ" }) {
            EXPECT_EQ(record.message.find(text), std::wstring::npos)
                << QString::fromStdWString(record.message).toStdString();
        }
    }
}

} // namespace
