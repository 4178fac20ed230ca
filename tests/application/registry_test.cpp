/*
 * Exercises the registration of handlers for Qt event types against the application object that
 * the test main builds. Handlers are reached in two ways: directly through tryQtUserEvent, or by
 * posting an event to a receiver and letting the event queue run. That object is shared by the
 * tests, so they ask for a fresh type or use a number of their own.
 */
#include "support/recording_sink.h"
#include "support/test_application.h"
#include <weftline/application/application.h>
#include <weftline/logger/levels.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <thread>

namespace {

// Counts the events of one type that reach it through Qt's own delivery.
class CReceiver : public QObject
{
public:
    explicit CReceiver(int a_type)
        : m_type(a_type)
    {
    }

    bool event(QEvent* a_event) override
    {
        // Counting does not consume the event, which still goes on to QObject.
        if (a_event->type() == m_type)
            ++delivered;
        return QObject::event(a_event);
    }

    int delivered = 0;

private:
    int m_type;
};

// Passing 0 as the type asks for a free one, and a result of 0 means the registration was refused.
// The handler keeps a reference to a_count, so the count must outlive the events sent with that
// type.
QEvent::Type registerCounting(int& a_count, bool a_result, int a_type)
{
    return sharedApplication()->registerQtEventHandler(
        [&a_count, a_result](QEvent*) {
            ++a_count;
            return a_result;
        },
        static_cast<QEvent::Type>(a_type));
}

TEST(Registry, HandsOutFreshTypesFromTheUserRange)
{
    int count = 0;
    QEvent::Type const first = registerCounting(count, true, 0);
    QEvent::Type const second = registerCounting(count, true, 0);
    EXPECT_GE(first, 1000);
    EXPECT_GE(second, 1000);
    EXPECT_NE(first, second);
}

TEST(Registry, AcceptsOnlyTypesFromOneThousandOn)
{
    int count = 0;
    EXPECT_EQ(registerCounting(count, true, 999), 0);
    EXPECT_EQ(registerCounting(count, true, 1000), 1000);
    // Drops the error logged for 999, so that exactly one is left to count after 998 is refused.
    logRecords().take();
    EXPECT_EQ(registerCounting(count, true, 998), 0);
    std::vector<std::wstring> const errors = logRecords().take(mlog::LL_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors.front(), L"register qt event handler for event 998 failed");
}

TEST(Registry, DuplicateIsRefusedAndTheFirstHandlerStays)
{
    constexpr int kType = 1500;
    int first = 0;
    int second = 0;
    ASSERT_EQ(registerCounting(first, true, kType), kType);
    EXPECT_EQ(registerCounting(second, true, kType), 0);

    CReceiver receiver(kType);
    // The queue owns a posted event and deletes it after delivery, hence the new; an event on the
    // stack may only be passed directly.
    QCoreApplication::postEvent(&receiver, new QEvent(static_cast<QEvent::Type>(kType)));
    processPostedEvents();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

// The dispatch ignores the handler's answer: the receiver gets the event.
TEST(Registry, ReceiverGetsTheEventWhateverTheHandlerAnswers)
{
    for (bool const answer : { true, false }) {
        SCOPED_TRACE(answer);
        int handled = 0;
        QEvent::Type const type = registerCounting(handled, answer, 0);
        QEvent event(type);
        EXPECT_EQ(NApplication::_application->tryQtUserEvent(&event), answer);

        CReceiver receiver(type);
        QCoreApplication::postEvent(&receiver, new QEvent(type));
        processPostedEvents();
        // The direct call ran the handler once without involving a receiver, and the posted event
        // ran it again: two handled, one delivered.
        EXPECT_EQ(handled, 2);
        EXPECT_EQ(receiver.delivered, 1);
    }
}

TEST(Registry, UnknownTypeIsNotHandled)
{
    QEvent event(static_cast<QEvent::Type>(1999));
    EXPECT_FALSE(NApplication::_application->tryQtUserEvent(&event));
    EXPECT_FALSE(NApplication::_application->tryQtUserEvent(nullptr));
}

// A handler may register another facility while it runs.
TEST(Registry, HandlerMayRegisterWhileItRuns)
{
    int inner = 0;
    QEvent::Type innerType = QEvent::None;
    QEvent::Type const outer = sharedApplication()->registerQtEventHandler(
        [&](QEvent*) {
            // This enters the registry again from within a handler's call, so a plain mutex held
            // across that call would deadlock here.
            innerType = registerCounting(inner, true, 0);
            return true;
        },
        QEvent::None);
    QEvent event(outer);
    EXPECT_TRUE(NApplication::_application->tryQtUserEvent(&event));
    EXPECT_GE(innerType, 1000);
}

// A facility may register late from a worker; its events are still handled
// in the application's thread.
TEST(Registry, LateRegistrationFromAWorkerThread)
{
    QThread* handledOn = nullptr;
    QEvent::Type type = QEvent::None;
    std::thread worker([&] {
        type = sharedApplication()->registerQtEventHandler(
            [&](QEvent*) {
                handledOn = QThread::currentThread();
                return true;
            },
            QEvent::None);
    });
    // Joining first makes it safe to read the type the worker wrote. The worker is gone by the
    // time the event is posted, and the receiver belongs to the thread running the test, which is
    // where the handler must run.
    worker.join();
    ASSERT_GE(type, 1000);
    CReceiver receiver(type);
    QCoreApplication::postEvent(&receiver, new QEvent(type));
    processPostedEvents();
    EXPECT_EQ(handledOn, QCoreApplication::instance()->thread());
}

TEST(RegistryDeathTest, SecondInstanceIsFatal)
{
    // The threadsafe style starts the test program anew for the child, instead of going on in a
    // fork of a process that may have other threads. The child builds its own first application
    // before it reaches the second.
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_DEATH(NApplication::CApplication second, "!_application");
}

} // namespace
