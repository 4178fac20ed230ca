/*
 * Holds work back between expect() and shown(). In that time afterwards() queues its work,
 * otherwise it runs it at once.
 */
#include <weftline/application/first_show.h>

#include <QCoreApplication>
#include <QTimer>

#include <utility>
#include <vector>

namespace firstShow {

namespace {

// Each account's connection adds one piece of work at most, at its sign-on.
struct Waiting
{
    bool expected = false;
    std::vector<std::function<void()>> work;
};

Waiting& waiting()
{
    static Waiting s_waiting;
    return s_waiting;
}

} // namespace

void expect()
{
    waiting().expected = true;
}

void shown()
{
    Waiting& state = waiting();
    // The flag is cleared even with no work queued, so a repeated shown() does nothing until the
    // next expect().
    if (!std::exchange(state.expected, false) || state.work.empty())
        return;
    // The list is moved into the timer's callback, which runs it from the event loop after shown()
    // has returned.
    QTimer::singleShot(0, QCoreApplication::instance(), [work = std::exchange(state.work, {})] {
        for (std::function<void()> const& piece : work)
            piece();
    });
}

void afterwards(std::function<void()> a_work)
{
    Waiting& state = waiting();
    if (state.expected)
        state.work.push_back(std::move(a_work));
    else
        a_work();
}

} // namespace firstShow
