/*
 * Checks callbacks that are delivered through the Qt event loop instead of inside the completing
 * call. Completing the deferred posts an event for each wrapped callback, and the callback runs
 * when that event is processed, in registration order. An event gives up its callback when it
 * runs, so processing it twice fails an assertion.
 */
#include "support/test_application.h"
#include <weftline/defer/defer_callbacks.h>
#include <weftline/defer/event_callbacks.h>

#include <gtest/gtest.h>

namespace {

using defer::callback::_callback;
using defer::callback::CDeferQEvent;
using defer::callback::event_callback;
using Later = event_callback<_callback<void>>;

TEST(EventCallback, TypeIsFixed)
{
    // The id has to be the same on every call, since events are recognised by it. It lies in Qt's
    // range for user events, 1000 to 65535.
    EXPECT_EQ(CDeferQEvent::getDeferTypeId(), 2223);
    EXPECT_EQ(CDeferQEvent::getDeferTypeId(), 2223);
}

TEST(EventCallback, RunsFromTheEventLoopInRegistrationOrder)
{
    std::vector<std::string> order;
    Ptr<defer::defer_base> const deferred = _new_ptr(new defer::defer_base);
    deferred->addCallback(Later(_callback<void>([&] { order.push_back("first"); })));
    deferred->addCallback(Later(_callback<void>([&] { order.push_back("second"); })));
    deferred->done();
    EXPECT_TRUE(order.empty());
    // The deferred is already complete, yet this callback is posted too and queues behind the
    // first two.
    deferred->addCallback(Later(_callback<void>([&] { order.push_back("late"); })));
    EXPECT_TRUE(order.empty());
    processPostedEvents();
    EXPECT_EQ(order, (std::vector<std::string> { "first", "second", "late" }));
}

TEST(EventCallback, OtherEventsAreLeftAlone)
{
    QEvent other(QEvent::User);
    EXPECT_FALSE(CDeferQEvent::tryProcessEventDefer(&other));
    EXPECT_FALSE(CDeferQEvent::tryProcessEventDefer(nullptr));
}

TEST(EventCallback, ProcessedEventHasNothingLeftToRun)
{
    int runs = 0;
    // Created on the stack and not posted, because Qt deletes a posted event after delivery and
    // the second attempt needs it again.
    CDeferQEvent event(new _callback<void>([&] { ++runs; }), new defer::_runner);
    EXPECT_TRUE(CDeferQEvent::tryProcessEventDefer(&event));
    EXPECT_EQ(runs, 1);
    std::string text;
    try {
        CDeferQEvent::tryProcessEventDefer(&event);
    } catch (std::exception const* a_error) {
        // The assertion is thrown as a pointer, so the text is copied before the catcher deletes
        // it.
        text = a_error->what();
        delete a_error;
    }
    EXPECT_EQ(text.rfind("assert \"m_runner\" at weftline/defer/event_callbacks.h@", 0), 0u) << text;
    EXPECT_EQ(runs, 1);
}

} // namespace
