// The service's copy of the contact list through the plug-in front over a
// real socket: the largest list the program keeps, and answers past what
// the client reads.
#include "core/zylserver/fakes/login_world.h"
#include "paths/fakes/temp_home.h"
#include "support/notification_catcher.h"

#include "components/zylserverping.h"
#include "generatedcopy.h"
#include "readbackoff.h"
#include "xmppparser.h"
#include "zylserverconnection.h"

#include <weftline/application/time_seam.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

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

// The client's reading of the largest list's copy holds no turn of the event
// loop longer than the 100 ms a turn may take.
TEST_F(ServiceCopyTest, DISABLED_ReadingTheLargestListsCopyHoldsNoLongTurn)
{
    timeSeam::CScopedScale const unscaled { 1 };
    NSandbox::holdGeneratedCopy(service.options, kSetting.toStdString(), NSandbox::kLargestGeneratedCopy);
    ASSERT_TRUE(world.connect());
    QTimer beat;
    beat.setInterval(0);
    QElapsedTimer since;
    qint64 longest = 0;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, since.nsecsElapsed());
        since.restart();
    });
    since.start();
    beat.start();
    sequence::exception error;
    std::optional<QPair<int, QString>> const stored = read(error);
    beat.stop();
    ASSERT_TRUE(stored) << sequence::info(error).toStdString();
    EXPECT_LE(longest / 1000000, 100) << "the longest turn in ms";
}

} // namespace
