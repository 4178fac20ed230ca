/*
 * Runs queued operations in turn on state shared by a queue and its copies. That State points only
 * weakly at the CLine with the waiting operations; the callbacks on the start or on the
 * outstanding result own the line. A finished operation completes its caller's result, lets the
 * absorber judge a failure, and posts the call of the next. An emptied line goes away with its
 * last callback, and the next add makes a new one.
 */
#include "account/operationqueue.h"

#include <deque>
#include <optional>
#include <utility>

namespace NKernel {

struct COperationQueue::State
{
    Absorber absorber;
    std::optional<sequence::exception> broken;
    // Alive while operations wait or one is outstanding.
    std::weak_ptr<CLine> line;
};

// The operations waiting and the one outstanding.
class COperationQueue::CLine : public std::enable_shared_from_this<CLine>
{
public:
    explicit CLine(std::shared_ptr<State> a_state)
        : m_state(std::move(a_state))
    {
    }

    void startAfter(sequence::deferred_result<void> const& a_start)
    {
        // Marked busy before the start completes, so operations pushed meanwhile only wait.
        m_busy = true;
        std::shared_ptr<CLine> const self = shared_from_this();
        a_start.add_callback([self] { self->callNext(); });
        a_start.add_exception_callback([self](sequence::exception const& a_failure) {
            self->m_state->broken = a_failure;
            self->callNext();
        });
    }

    void push(Operation const& a_operation, sequence::deferred_result_controller<void> const& a_result)
    {
        m_waiting.push_back({ a_operation, a_result });
        // The exchange sets the flag and gives its old value: only a push that finds the line idle
        // posts a call.
        if (!std::exchange(m_busy, true))
            callLater();
    }

private:
    struct Waiting
    {
        Operation operation;
        sequence::deferred_result_controller<void> result;
    };

    void callLater()
    {
        sequence::execute_void_callback([self = shared_from_this()] { self->callNext(); });
    }

    void callNext()
    {
        while (!m_waiting.empty()) {
            Waiting const next = std::move(m_waiting.front());
            m_waiting.pop_front();
            // On a broken queue the loop goes on and fails everything waiting in one pass;
            // otherwise it stops after one call, whose result brings the next.
            if (m_state->broken) {
                next.result.toException(*m_state->broken);
                continue;
            }
            call(next);
            return;
        }
        m_busy = false;
    }

    // The next one is called after the callbacks of this one's result: a
    // caller's step on it runs first.
    void call(Waiting const& a_next)
    {
        sequence::deferred_result<void> outcome;
        // An operation that throws instead of returning a result is treated like one whose result
        // failed, so the line still moves on.
        try {
            outcome = a_next.operation();
        } catch (...) {
            outcome = sequence::makeException<void>(sequence::capture_exception());
        }
        std::shared_ptr<CLine> const self = shared_from_this();
        sequence::deferred_result_controller<void> const result = a_next.result;
        outcome.add_callback([self, result] {
            result.toResult();
            self->callLater();
        });
        outcome.add_exception_callback([self, result](sequence::exception const& a_failure) {
            result.toException(a_failure);
            self->absorb(a_failure);
            self->callLater();
        });
    }

    void absorb(sequence::exception const& a_failure)
    {
        try {
            m_state->absorber(a_failure);
        } catch (...) {
            // What the absorber throws, which may differ from the operation's own failure, becomes
            // the answer for the operations after it.
            m_state->broken = sequence::capture_exception();
        }
    }

    std::shared_ptr<State> m_state;
    std::deque<Waiting> m_waiting;
    // Waiting for the start, or an operation outstanding, or a call posted.
    bool m_busy = false;
};

COperationQueue::COperationQueue(sequence::deferred_result<void> const& a_start, Absorber const& a_absorber)
    : m_state(std::make_shared<State>())
{
    m_state->absorber = a_absorber;
    if (a_start.is_execute_callback())
        return;
    auto const line = std::make_shared<CLine>(m_state);
    m_state->line = line;
    line->startAfter(a_start);
}

sequence::deferred_result<void> COperationQueue::add(Operation const& a_operation) const
{
    std::shared_ptr<CLine> line = m_state->line.lock();
    // No line means nothing is waiting, so a broken queue can refuse at once; with a live line the
    // operation joins it and fails in its turn.
    if (!line) {
        if (m_state->broken)
            return sequence::makeException<void>(*m_state->broken);
        line = std::make_shared<CLine>(m_state);
        m_state->line = line;
    }
    sequence::deferred_result_controller<void> const result;
    line->push(a_operation, result);
    return result;
}

} // namespace NKernel
