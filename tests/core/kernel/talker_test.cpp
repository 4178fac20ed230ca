#include "fakes/test_persons.h"
#include "support/event_wait.h"
#include "support/qt_printers.h"
#include "support/test_application.h"

#include <weftline/application/time_seam.h>
#include <weftline/serialize/variant.h>
#include <zyl/kernel/kernelerrors.h>
#include <zyl/protocol/protocolproperties.h>

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

class TalkerTest : public ::testing::Test
{
protected:
    void report(QVariant const& a_key) { talker->updateProtocolInfo({ { PROPERTIES::IconHash, a_key } }); }
    void fail(int a_request)
    {
        talker->requests.at(a_request)._toException(
            sequence::exception(new kernel::operationError(NZylNetwork::NErrors::NetworkError)));
        processPostedEvents();
    }
    void succeed(int a_request)
    {
        talker->requests.at(a_request)._toResult();
        processPostedEvents();
    }
    // Lets the request chain reach its request.
    int requestsStarted()
    {
        processPostedEvents();
        return talker->requests.size();
    }
    // Talkers with a new key each, whose requests the fixture's talker sends.
    std::vector<Ptr<CTestTalker>> keyedTalkers(int a_count)
    {
        std::vector<Ptr<CTestTalker>> talkers;
        for (int index = 0; index < a_count; ++index) {
            talkers.push_back(_new_ptr(new CTestTalker(QString::number(index))));
            talkers.back()->source = talker.get();
            talkers.back()->updateProtocolInfo({ { PROPERTIES::IconHash, "k" } });
        }
        return talkers;
    }
    // Reports the talker's key again: its request ended as a failure when
    // that sends another.
    static bool asksAgain(Ptr<CTestTalker> const& a_talker)
    {
        int const before = a_talker->requests.size();
        a_talker->updateProtocolInfo({ { PROPERTIES::IconHash, "k" } });
        processPostedEvents();
        return a_talker->requests.size() > before;
    }
    // Answers every request out, and those sent as the answers make room:
    // requests left out would hold the room of later tests.
    static void answerAll(std::vector<Ptr<CTestTalker>> const& a_talkers)
    {
        for (bool answered = true; answered;) {
            answered = false;
            for (Ptr<CTestTalker> const& each : a_talkers) {
                for (auto& request : each->requests) {
                    if (!request.is_complited()) {
                        request._toResult();
                        answered = true;
                    }
                }
            }
            processPostedEvents();
        }
    }

    Ptr<CTestTalker> talker = _new_ptr(new CTestTalker("777"));
};

TEST_F(TalkerTest, CaptionFallsBackToTheUin)
{
    EXPECT_EQ("777", talker->caption());
    talker->setCard({ { NKernel::NickName, "nick" } }, false);
    EXPECT_EQ("nick", talker->caption());
}

TEST_F(TalkerTest, OneRequestPerNewKeyAndAFailedRequestForgetsTheKey)
{
    report("k1");
    // Repeated before any event has run, so the key must be remembered when it is reported and not
    // only when its request starts.
    report("k1");
    EXPECT_EQ(1, requestsStarted());
    report("k1");
    EXPECT_EQ(1, requestsStarted());

    fail(0);
    // The failure made the talker forget k1, so the same key counts as new and starts a second
    // request, at index 1.
    report("k1");
    EXPECT_EQ(2, requestsStarted());

    succeed(1);
    report("k1");
    EXPECT_EQ(2, requestsStarted());
    // The key reached the person's reported information too.
    EXPECT_EQ("k1", talker->info().value(PROPERTIES::IconHash).toString());
}

// A list's arrival brings a key for each of thousands of contacts: their
// requests go out a few at a time, oldest first, each answer, failure or
// request dropped unanswered sending the next, so that the accounts' queues
// do not hold one for each.
TEST_F(TalkerTest, ManyNewKeysAreRequestedAFewAtATime)
{
    std::vector<Ptr<CTestTalker>> const talkers = keyedTalkers(200);
    auto const started = [&] {
        processPostedEvents();
        auto const first = std::find_if(talkers.begin(), talkers.end(),
            [](Ptr<CTestTalker> const& a_talker) { return a_talker->requests.isEmpty(); });
        return int(first - talkers.begin());
    };
    int const atOnce = started();
    ASSERT_GT(atOnce, 2);
    ASSERT_LT(atOnce, int(talkers.size())) << "not one for each";
    talkers[0]->requests.first()._toResult();
    talkers[1]->requests.first()._toException(
        sequence::exception(new kernel::operationError(NZylNetwork::NErrors::NetworkError)));
    talkers[2]->requests.first() = sequence::deferred_result<void>();
    EXPECT_EQ(started(), atOnce + 3);
    // Each answered in turn, the last of them too: the requests left out
    // would hold the room of later tests.
    for (size_t index = 3; index < talkers.size(); ++index) {
        started();
        ASSERT_EQ(talkers[index]->requests.size(), 1) << index;
        talkers[index]->requests.first()._toResult();
    }
    processPostedEvents();
}

// One account whose server leaves a picture request unanswered (its
// queue sends the next only after an answer) holds the requests of its
// other new keys; another account's talkers, with a server that answers,
// still get their pictures asked.
TEST_F(TalkerTest, UnansweredRequestsOfOneSourceDoNotHoldBackAnotherTalkersKey)
{
    std::vector<Ptr<CTestTalker>> const silent = keyedTalkers(200);
    processPostedEvents();
    Ptr<CTestTalker> const other = _new_ptr(new CTestTalker("other"));
    other->updateProtocolInfo({ { PROPERTIES::IconHash, "k" } });
    processPostedEvents();
    EXPECT_EQ(other->requests.size(), 1) << "the other talker's picture waits for answers that never come";

    answerAll(silent);
    answerAll({ other });
}

// A server that never answers holds its source's room only for a while:
// each request then ends as a failure does, its key asked again at its
// next report, and the next waiting goes out.
TEST_F(TalkerTest, AnUnansweredRequestEndsAsAFailureAfterAWhile)
{
    timeSeam::CScopedScale const fast(0.001);
    std::vector<Ptr<CTestTalker>> const talkers = keyedTalkers(100);
    processPostedEvents();
    ASSERT_TRUE(talkers.back()->requests.isEmpty()) << "the room is full";
    EXPECT_TRUE(eventWait::until([&] { return !talkers.back()->requests.isEmpty(); }));
    talkers.front()->updateProtocolInfo({ { PROPERTIES::IconHash, "k" } });
    EXPECT_TRUE(eventWait::until([&] { return talkers.front()->requests.size() == 2; }));

    answerAll(talkers);
}

// A source that keeps answering keeps its slow requests out: the silence
// that fails them counts from its last answer, with one timer for the
// source. A timer for each request failed them a minute after each was sent,
// and a list's answers piled up one pending timer each.
TEST_F(TalkerTest, TheSilenceThatEndsRequestsCountsFromTheSourcesLastAnswer)
{
    timeSeam::CScopedScale const fast(0.01);
    std::chrono::milliseconds const silence = timeSeam::scaled(std::chrono::minutes(1));
    std::vector<Ptr<CTestTalker>> const talkers = keyedTalkers(100);
    Ptr<CTestTalker> const slow = talkers.front();
    std::vector<Ptr<CTestTalker>> const answering(talkers.begin() + 1, talkers.end());
    // Timers fire in the order of their deadlines however late the loop
    // turns: the answers come before a minute since the first request, the
    // look after it but before a minute since the answers.
    QTimer answers;
    QTimer look;
    bool outAtLook = false;
    QObject::connect(&answers, &QTimer::timeout, [&] { answerAll(answering); });
    QObject::connect(&look, &QTimer::timeout, [&] { outAtLook = !asksAgain(slow); });
    for (QTimer* const timer : { &answers, &look }) {
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
    }
    answers.start(silence / 2);
    look.start(silence * 5 / 4);
    processPostedEvents();
    ASSERT_EQ(slow->requests.size(), 1);

    ASSERT_TRUE(eventWait::until([&] { return !look.isActive(); }));
    EXPECT_TRUE(outAtLook) << "failed while its source still answered";
    EXPECT_TRUE(eventWait::until([&] { return asksAgain(slow); })) << "never failed once its source fell silent";

    answerAll(talkers);
}

// The silence is the source's: requests we send it are no answer of it. A
// source that answers nothing while new keys keep coming, less than a
// minute apart, fails its first request a minute after it was sent.
TEST_F(TalkerTest, NewRequestsToASilentSourceDoNotPutOffTheEndOfItsFirst)
{
    timeSeam::CScopedScale const fast(0.01);
    std::chrono::milliseconds const silence = timeSeam::scaled(std::chrono::minutes(1));
    std::vector<Ptr<CTestTalker>> talkers = keyedTalkers(1);
    Ptr<CTestTalker> const first = talkers.front();
    processPostedEvents();
    ASSERT_EQ(first->requests.size(), 1);
    // Timers fire in the order of their deadlines however late the loop
    // turns: the new keys at 3/4 and 6/4 of a minute, the look at two.
    QTimer ask;
    QTimer look;
    bool outAtLook = true;
    QObject::connect(&ask, &QTimer::timeout, [&] {
        std::vector<Ptr<CTestTalker>> const more = keyedTalkers(1);
        talkers.push_back(more.front());
        if (talkers.size() == 3)
            ask.stop();
    });
    QObject::connect(&look, &QTimer::timeout, [&] { outAtLook = !asksAgain(first); });
    for (QTimer* const timer : { &ask, &look })
        timer->setTimerType(Qt::PreciseTimer);
    look.setSingleShot(true);
    ask.start(silence * 3 / 4);
    look.start(silence * 2);
    ASSERT_TRUE(eventWait::until([&] { return !look.isActive(); }));
    EXPECT_FALSE(outAtLook) << "still out two minutes after it was sent, its source silent all along";

    answerAll(talkers);
}

TEST_F(TalkerTest, KeyWithThePictureRequestsNothing)
{
    // The picture comes along with its key, so there is nothing to fetch; the key is remembered,
    // and reporting it alone later starts nothing either.
    talker->updateProtocolInfo({ { PROPERTIES::IconHash, "k1" }, { PROPERTIES::Icon, QByteArray("bytes") } });
    EXPECT_EQ(0, requestsStarted());
    report("k1");
    EXPECT_EQ(0, requestsStarted());
}

TEST_F(TalkerTest, NullKeyClearsTheAvatarWhileARequestRuns)
{
    // Gives the talker a picture first, so that the clearing can be seen.
    talker->_setAvatar("shown");
    report("k1");
    EXPECT_EQ(1, requestsStarted());
    report(QVariant());
    EXPECT_EQ("", talker->avatar());
    // The request goes on after the avatar was cleared, and k1 is the key that ends up in the
    // card.
    succeed(0);

    NSerialize::CNodePtr const node = std::make_shared<NSerialize::CNode>("talker");
    EXPECT_TRUE(talker->savePCard(node));
    EXPECT_EQ(QList<QVariant> { "k1" }, NSerialize::toVariantList(node->value("img_key")));
}

TEST_F(TalkerTest, PCardKeepsTheKeyAcrossRuns)
{
    NSerialize::CNodePtr const node = std::make_shared<NSerialize::CNode>("talker");
    node->append("other", "kept");
    // False means the node was left as it was: there is no key to write and no stored one to
    // remove.
    EXPECT_FALSE(talker->savePCard(node));

    talker->setAvatarKey("k1");
    EXPECT_TRUE(talker->savePCard(node));
    EXPECT_FALSE(talker->savePCard(node));
    talker->setAvatarKey("k2");
    EXPECT_TRUE(talker->savePCard(node));
    // The new key replaced the old img_key, and the foreign element is still there: two in all.
    ASSERT_EQ(2, node->size());
    EXPECT_EQ(QList<QVariant> { "k2" }, NSerialize::toVariantList(node->value("img_key")));

    // A stored key starts no request, and does not replace a key of this run.
    Ptr<CTestTalker> const restarted = _new_ptr(new CTestTalker("777"));
    restarted->loadPCard(node);
    restarted->updateProtocolInfo({ { PROPERTIES::IconHash, "k2" } });
    processPostedEvents();
    EXPECT_TRUE(restarted->requests.isEmpty());
    talker->setAvatarKey("k3");
    talker->loadPCard(node);
    // True shows that k3 survived the loading: had the stored k2 replaced it, there would be
    // nothing to change.
    EXPECT_TRUE(talker->savePCard(node));

    talker->setAvatarKey(QVariant());
    EXPECT_TRUE(talker->savePCard(node));
    // A null key takes img_key out of the node and leaves only the foreign element.
    EXPECT_EQ(1, node->size());
    EXPECT_FALSE(talker->savePCard(node));

    NSerialize::CNodePtr const broken = std::make_shared<NSerialize::CNode>("talker");
    broken->append("img_key", "");
    // Drops the k2 loaded earlier, so that the next save depends on the broken card alone.
    restarted->setAvatarKey(QVariant());
    restarted->loadPCard(broken);
    // No key was read, so saving removes the element.
    EXPECT_TRUE(restarted->savePCard(broken));
    EXPECT_TRUE(broken->isEmpty());
}

} // namespace
