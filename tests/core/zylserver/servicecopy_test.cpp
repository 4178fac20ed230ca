// The service's copy of the contact list through the plug-in front over a
// real socket: the largest list the program keeps, and answers past what
// the client reads.
#include "core/zylserver/fakes/login_world.h"
#include "paths/fakes/temp_home.h"
#include "support/notification_catcher.h"

#include "components/zylserverping.h"
#include "generatedcopy.h"
#include "pendingrequests.h"
#include "readbackoff.h"
#include "xmppparser.h"
#include "zylserverconnection.h"
#include "zylserverstream.h"

#include <weftline/application/time_seam.h>

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QSemaphore>
#include <QSslSocket>
#include <QThreadPool>

#include <algorithm>
#include <optional>

namespace {

QString const kSetting = QStringLiteral("contact list");

// Tens of megabytes go through the reader: a deadline for a loaded machine.
bool waitLong(std::function<bool()> const& a_condition)
{
    QDeadlineTimer const deadline(std::chrono::minutes(5));
    while (!a_condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

template <class T> std::optional<T> await(sequence::deferred_result<T> const& a_result, sequence::exception& a_error)
{
    auto const value = std::make_shared<std::optional<T>>();
    auto const failure = std::make_shared<std::optional<sequence::exception>>();
    a_result.add_callback([value](T a_value) { value->emplace(a_value); });
    a_result.add_exception_callback([failure](sequence::exception a_failure) { failure->emplace(a_failure); });
    EXPECT_TRUE(waitLong([&] { return value->has_value() || failure->has_value(); }));
    if (failure->has_value())
        a_error = **failure;
    return *value;
}

bool connected(sequence::deferred_result<void> const& a_result)
{
    auto const outcome = std::make_shared<std::optional<bool>>();
    a_result.add_callback([outcome] { outcome->emplace(true); });
    a_result.add_exception_callback([outcome](sequence::exception) { outcome->emplace(false); });
    return waitLong([&] { return outcome->has_value(); }) && **outcome;
}

// The most a counter of work grows within one turn of the GUI thread's
// event loop: between two wake-ups of its dispatcher.
class CTurnMeter
{
public:
    explicit CTurnMeter(std::function<quint64()> a_work)
        : m_work(std::move(a_work))
        , m_atTurn(m_work())
    {
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &m_context, [this] {
            quint64 const now = m_work();
            m_largest = std::max(m_largest, now - std::min(now, m_atTurn));
            m_highest = std::max(m_highest, now);
            m_atTurn = now;
        });
    }

    quint64 largest() const { return m_largest; }
    // The highest value the counter had at a turn.
    quint64 highest() const { return m_highest; }

private:
    std::function<quint64()> m_work;
    quint64 m_atTurn;
    quint64 m_largest = 0;
    quint64 m_highest = 0;
    QObject m_context;
};

// Every worker of the global pool busy until released: what is handed to a
// worker waits, what the GUI thread does goes on.
class CHeldWorkers
{
public:
    CHeldWorkers()
        : m_count(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] { m_release.acquire(); });
    }
    ~CHeldWorkers()
    {
        release();
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(m_count);
    }
    CHeldWorkers(CHeldWorkers const&) = delete;
    CHeldWorkers& operator=(CHeldWorkers const&) = delete;

    void release()
    {
        if (!std::exchange(m_released, true))
            m_release.release();
    }

private:
    int const m_count;
    QSemaphore m_release;
    bool m_released = false;
};

// The calls' outcomes in the order they came.
class CCompletions
{
public:
    template <class T> void watch(sequence::deferred_result<T> const& a_result, QString const& a_name)
    {
        a_result.add_callback([this, a_name](T) { m_order.append(a_name); });
        a_result.add_exception_callback([this, a_name](sequence::exception) { m_order.append(a_name + "!"); });
    }
    QStringList const& order() const { return m_order; }

private:
    QStringList m_order;
};

class ServiceCopyTest : public testing::Test
{
protected:
    std::optional<QPair<int, QString>> read(sequence::exception& a_error)
    {
        return await(world.server()->getSetting(world.zylAccount, kSetting), a_error);
    }

    // A second connection of the account, as another machine's, uploads the
    // copy as its first version.
    void uploadFromAnotherConnection(QString const& a_copy)
    {
        Ptr<NZylServer::CZylServerConnection> const other
            = check_cast<NZylServer::CZylServerConnection>(world.server()->newConnection(world.zylAccount));
        ASSERT_TRUE(connected(other->connectToServer()));
        sequence::exception error;
        EXPECT_EQ(await(other->setSetting(kSetting, 0, a_copy), error), std::optional<int>(1))
            << sequence::info(error).toStdString();
        other->disconnectFromServer();
    }

    std::chrono::milliseconds wait() const { return world.server()->connectWait(world.zylAccount); }

    Ptr<NZylServer::CZylServerStream> stream() const { return world.server()->connection(world.zylAccount)->stream(); }

    // Connects without pings: at 1/100 of their interval, four of them
    // would go unanswered behind an answer of a hundred megabytes.
    bool connectQuietly()
    {
        bool const made = connected(world.server()->connect(world.zylAccount));
        if (made)
            world.server()->connection(world.zylAccount)->pinger()->end();
        return made;
    }

    timeSeam::CScopedScale scale { 0.01 };
    CTempHome home;
    CListeningService listening;
    NSandbox::CZylService& service = listening.service;
    LoginWorld world { service };
};

// From the second session on a large list's copy came back in one answer
// larger than the reader took, and its stream ended on every attempt.
TEST_F(ServiceCopyTest, TheServicesCopyOfTheLargestListIsReadWhole)
{
    // Pings at their own pace: behind tens of megabytes a fast one would
    // find its answer late and end the stream.
    timeSeam::CScopedScale const unscaled { 1 };
    NSandbox::holdGeneratedCopy(service.options, kSetting.toStdString(), NSandbox::kLargestGeneratedCopy);
    ASSERT_TRUE(world.connect());
    sequence::exception error;
    std::optional<QPair<int, QString>> const stored = read(error);
    ASSERT_TRUE(stored) << sequence::info(error).toStdString();
    EXPECT_EQ(stored->first, 1);
    EXPECT_TRUE(stored->second.toStdString() == service.options.settings.value(kSetting).first);
    EXPECT_TRUE(world.server()->connection(world.zylAccount)->isStreaming()) << "the stream lives on";
}

TEST_F(ServiceCopyTest, TheLargestListsCopyUploadedByAnotherClientIsReadWhole)
{
    timeSeam::CScopedScale const unscaled { 1 };
    QString const copy = QString::fromStdString(NSandbox::generatedContactListCopy(NSandbox::kLargestGeneratedCopy));
    uploadFromAnotherConnection(copy);
    sequence::exception error;

    ASSERT_TRUE(world.connect());
    std::optional<QPair<int, QString>> const stored = read(error);
    ASSERT_TRUE(stored) << sequence::info(error).toStdString();
    EXPECT_EQ(stored->first, 1);
    EXPECT_TRUE(stored->second == copy) << "sizes " << stored->second.size() << " and " << copy.size();
    EXPECT_TRUE(world.server()->connection(world.zylAccount)->isStreaming()) << "the stream lives on";
}

TEST_F(ServiceCopyTest, AnAnswerPastTheBoundIsAskedForLessOftenAndToldOnce)
{
    using NZylServer::CReadBackoff;
    // The rule at a smaller bound than the program's hundred million
    // characters.
    XMPP::Parser::CScopedBound const bound(1024 * 1024);
    service.options.settings.insert(kSetting, { "<cl/>", 1 });
    service.options.settingPadding = XMPP::Parser::maxEventLength();
    CNotificationCatcher notices;
    std::chrono::milliseconds const first = timeSeam::scaled(CReadBackoff::kFirstWait);

    ASSERT_TRUE(connectQuietly());
    sequence::exception error;
    EXPECT_FALSE(read(error));
    EXPECT_FALSE(error.empty());
    QStringList const told = notices.take();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith(QStringLiteral("Не удалось прочитать копию профиля с ZYL сервера")));
    EXPECT_GT(wait().count(), 0);
    EXPECT_LE(wait(), first);

    // The next attempt, a connection of its own as the account's sync makes
    // it, waits before it connects.
    world.server()->disconnect(world.zylAccount);
    int const sessions = service.sessionCount();
    sequence::deferred_result<void> const again = world.server()->connect(world.zylAccount);
    EXPECT_TRUE(world.server()->connection(world.zylAccount)->isWaitingToConnect());
    EXPECT_EQ(service.sessionCount(), sessions) << "no connection before the wait is over";
    ASSERT_TRUE(connected(again));
    world.server()->connection(world.zylAccount)->pinger()->end();
    EXPECT_FALSE(read(error));
    EXPECT_TRUE(notices.take().isEmpty()) << "told once";
    EXPECT_GT(wait(), first) << "each end doubles the wait";

    // A waiting attempt ends with the account's disconnect, as at the quit.
    world.server()->disconnect(world.zylAccount);
    sequence::deferred_result<void> const dropped = world.server()->connect(world.zylAccount);
    Ptr<NZylServer::CZylServerConnection> const waiting = world.server()->connection(world.zylAccount);
    world.server()->disconnect(world.zylAccount);
    EXPECT_FALSE(connected(dropped));
    EXPECT_FALSE(waiting->isWaitingToConnect());

    service.options.settingPadding = 0;
    ASSERT_TRUE(connectQuietly());
    EXPECT_EQ(read(error), std::make_optional(qMakePair(1, QStringLiteral("<cl/>"))));
    EXPECT_EQ(wait().count(), 0) << "a copy read ends the waits";
}

// Another setting of the account read in between, the settings' own copy
// at a reload say, does not read the list's copy: the list's next end still
// doubles the wait and is not told again.
TEST_F(ServiceCopyTest, AnotherSettingReadDoesNotEndTheListsWaitsNorTellItAgain)
{
    using NZylServer::CReadBackoff;
    QString const other = QStringLiteral("settings");
    service.options.settings.insert(kSetting, { std::string(std::size_t(XMPP::Parser::kMaxEventLength), 'x'), 1 });
    service.options.settings.insert(other, { "<settings/>", 1 });
    CNotificationCatcher notices;
    std::chrono::milliseconds const first = timeSeam::scaled(CReadBackoff::kFirstWait);

    ASSERT_TRUE(connectQuietly());
    sequence::exception error;
    EXPECT_FALSE(read(error));
    ASSERT_EQ(notices.take().size(), 1);

    world.server()->disconnect(world.zylAccount);
    ASSERT_TRUE(connected(world.server()->connect(world.zylAccount)));
    world.server()->connection(world.zylAccount)->pinger()->end();
    error = sequence::exception();
    EXPECT_TRUE(await(world.server()->getSetting(world.zylAccount, other), error));
    EXPECT_FALSE(read(error));
    EXPECT_TRUE(notices.take().isEmpty()) << "told once";
    EXPECT_GT(wait(), first) << "each end of the list's answer doubles the wait";
}

// A copy's blanks, raw or as the files write them, come back from the
// service as they were uploaded, to a second client of the account too.
TEST_F(ServiceCopyTest, BlanksOfACopyComeBackAsUploaded)
{
    QString const copy = QStringLiteral("<contact_list>\r\n <group caption=\"&#xd;\" id=\" &#xd;\n \">"
                                        "<caption>\r</caption><id> \r\n </id><x>\n\r\t</x><y>&#xd;</y>"
                                        "<z>\u00a0</z></group>\r</contact_list>\r\n");
    uploadFromAnotherConnection(copy);
    sequence::exception error;

    ASSERT_TRUE(connectQuietly());
    std::optional<QPair<int, QString>> const stored = read(error);
    ASSERT_TRUE(stored) << sequence::info(error).toStdString();
    EXPECT_EQ(
        stored->second.toUtf8().toPercentEncoding().toStdString(), copy.toUtf8().toPercentEncoding().toStdString());
}

// The largest list's copy is read a piece a turn, and its JSON is read on
// a worker: while every worker is busy the answer waits and the GUI thread
// turns on.
TEST_F(ServiceCopyTest, ReadingTheLargestListsCopyHoldsNoLongTurn)
{
    timeSeam::CScopedScale const unscaled { 1 };
    NSandbox::holdGeneratedCopy(service.options, kSetting.toStdString(), NSandbox::kLargestGeneratedCopy);
    ASSERT_TRUE(connectQuietly());
    Ptr<NZylServer::CZylServerStream> const reading = stream();
    CTurnMeter const turns([reading] { return reading->bytesReceived(); });
    CHeldWorkers workers;
    CCompletions completions;
    sequence::deferred_result<QPair<int, QString>> const answer
        = world.server()->getSetting(world.zylAccount, kSetting);
    completions.watch(answer, kSetting);

    ASSERT_TRUE(waitLong([&] { return !completions.order().isEmpty() || reading->answersInReading() == 1; }));
    for (int turn = 0; turn < 100; ++turn)
        QCoreApplication::processEvents();
    EXPECT_TRUE(completions.order().isEmpty()) << "the JSON waits for a worker";
    workers.release();
    sequence::exception error;
    std::optional<QPair<int, QString>> const stored = await(answer, error);
    ASSERT_TRUE(stored) << sequence::info(error).toStdString();
    EXPECT_TRUE(stored->second.toStdString() == service.options.settings.value(kSetting).first);
    EXPECT_GT(reading->bytesReceived(), quint64(stored->second.size()));
    EXPECT_LE(turns.largest(), quint64(NZylServer::CZylServerStream::kReadPiece)) << "bytes read in one turn";
}

// A service that sends far past the bound faster than the client reads it:
// what the client holds unread stays within a few of its read buffers (the
// socket's and the TLS layer's decrypted one), not the whole of what the
// service sent.
TEST_F(ServiceCopyTest, AnAnswerFarPastTheBoundIsNotHeldUnreadWhole)
{
    XMPP::Parser::CScopedBound const bound(1024 * 1024);
    service.options.settings.insert(kSetting, { "<cl/>", 1 });
    service.options.settingPadding = 64 * 1024 * 1024;
    ASSERT_TRUE(connectQuietly());
    Ptr<NZylServer::CZylServerStream> const reading = stream();
    QPointer<QSslSocket> const socket = reading->findChild<QSslSocket*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(socket);
    CTurnMeter const unread([socket] { return socket ? quint64(socket->bytesAvailable()) : 0; });
    sequence::exception error;
    EXPECT_FALSE(read(error));
    EXPECT_LE(unread.highest(), quint64(4 * NZylServer::CZylServerStream::kReadBuffer));
}

// A service that ends the stream right after an answer of several pieces:
// the answer is read whole, a piece a turn, before the end is taken; one
// read on a worker still completes its call when the read ends after the
// stream.
TEST_F(ServiceCopyTest, AnAnswerSentJustBeforeTheServiceEndsTheStreamIsReadWhole)
{
    using NZylServer::CPendingRequests;
    using NZylServer::CZylServerStream;
    service.options.closeAfterAnswering = QStringLiteral("zyl.settings.get");
    for (int const size : { 3 * CZylServerStream::kReadPiece, CPendingRequests::kReadInPlace }) {
        SCOPED_TRACE(size);
        std::string const copy(std::size_t(size), 'x');
        service.options.settings.insert(kSetting, { copy, 1 });
        ASSERT_TRUE(connectQuietly());
        Ptr<CZylServerStream> const reading = stream();
        std::optional<CHeldWorkers> workers(std::in_place);
        sequence::deferred_result<QPair<int, QString>> const answer
            = world.server()->getSetting(world.zylAccount, kSetting);
        ASSERT_TRUE(waitLong([&] { return reading->isClose() || answer.is_complited(); }));
        workers.reset();
        sequence::exception error;
        std::optional<QPair<int, QString>> const stored = await(answer, error);
        ASSERT_TRUE(stored) << sequence::info(error).toStdString();
        EXPECT_TRUE(stored->second.toStdString() == copy);
        world.server()->disconnect(world.zylAccount);
    }
}

// The answers behind one read on a worker wait for it, and complete in the
// order they came; when the service drops the stream first, the answers
// received still complete their calls once read.
TEST_F(ServiceCopyTest, AnswersBehindOneReadOnAWorkerWaitForItThroughTheStreamsEnd)
{
    QString const small = QStringLiteral("settings");
    service.options.settings.insert(kSetting, { std::string(NZylServer::CPendingRequests::kReadInPlace, 'x'), 1 });
    service.options.settings.insert(small, { "<settings/>", 1 });
    for (bool const ends : { false, true }) {
        SCOPED_TRACE(ends ? "the stream ends" : "the stream lives on");
        ASSERT_TRUE(connectQuietly());
        Ptr<NZylServer::CZylServerStream> const reading = stream();
        std::optional<CHeldWorkers> workers(std::in_place);
        CCompletions completions;
        completions.watch(world.server()->getSetting(world.zylAccount, kSetting), kSetting);
        completions.watch(world.server()->getSetting(world.zylAccount, small), small);
        ASSERT_TRUE(waitLong([&] { return !completions.order().isEmpty() || reading->answersInReading() == 2; }));
        EXPECT_TRUE(completions.order().isEmpty());
        if (ends) {
            service.session()->drop();
            ASSERT_TRUE(waitLong([&] { return reading->isClose(); }));
            world.server()->disconnect(world.zylAccount);
            EXPECT_TRUE(completions.order().isEmpty()) << "answered calls wait for the read";
        }
        workers.reset();
        ASSERT_TRUE(waitLong([&] { return completions.order().size() == 2; }));
        for (int turn = 0; turn < 10; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(completions.order(), QStringList({ kSetting, small }));
        world.server()->disconnect(world.zylAccount);
    }
}

} // namespace
