#pragma once

#include <weftline/application/posted_events.h>
#include <weftline/defer/defer_base.h>
#include <weftline/reference/asserter.h>
#include <weftline/reference/check_cast.h>

#include <atomic>
#include <memory>

#include <QCoreApplication>
#include <QEvent>

namespace defer::callback {

// A callback of a callback deferred on its way to the event loop.
class CDeferQEvent : public QEvent
{
public:
    CDeferQEvent(Callback* a_callback, _runner* a_runner)
        : QEvent(static_cast<QEvent::Type>(getDeferTypeId()))
        , m_callback(a_callback)
        , m_runner(a_runner)
    {
    }

    // A fixed number, tested by the application's dispatch before anything.
    static int getDeferTypeId()
    {
        int expected = 0;
        m_type.compare_exchange_strong(expected, kDeferTypeId);
        return m_type.load();
    }

    // True when the event was a deferred callback and it has run.
    static bool tryProcessEventDefer(QEvent* a_event)
    {
        if (!a_event || a_event->type() != getDeferTypeId())
            return false;
        check_cast<CDeferQEvent*>(a_event)->process();
        return true;
    }

private:
    static constexpr int kDeferTypeId = 2223;

    void process()
    {
        ZYL_ASSERT(m_runner);
        ZYL_ASSERT(m_callback);
        m_runner->run(m_callback.get());
        m_callback.reset();
        m_runner.reset();
    }

    // An event the application deletes unprocessed frees them too.
    std::unique_ptr<Callback> m_callback;
    std::unique_ptr<_runner> m_runner;
    // Set on first use, from whichever thread posts first.
    static inline std::atomic<int> m_type { 0 };
};

// Runs the wrapped callback later, from the event loop, instead of inside
// the deferred's completion. The wrapped callback gets no value.
template <class C, class R = void> class event_callback : public Callback
{
public:
    explicit event_callback(C const& a_callback)
        : m_callback(a_callback)
    {
    }

    void call() override
    {
        postedEvents::post(QCoreApplication::instance(), new CDeferQEvent(new C(m_callback), new _runner));
    }

private:
    C m_callback;
};

} // namespace defer::callback
