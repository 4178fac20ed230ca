#pragma once

#include <weftline/sequence/deferred_result.h>

#include <functional>
#include <memory>

namespace NKernel {

// The operations of one kind of an account, called one after another in
// the order they were queued, each once the result of the one before it has
// completed, always later from the event loop; the caller gets each
// operation's own result. A failure that the absorber rethrows breaks the
// queue: every operation after it fails with that failure, uncalled.
// The operations waiting are held in one list by what the queue waits for
// (its start, the outstanding operation's result), never by the queue's
// holder, whom their functions may hold: a queue nobody will continue goes
// with its operations, uncalled, however many there are. Copies share the
// queue.
class COperationQueue
{
public:
    using Operation = std::function<sequence::deferred_result<void>()>;
    using Absorber = std::function<void(sequence::exception const&)>;

    // The first operation is called once the start has succeeded; a failed
    // start breaks the queue.
    COperationQueue(sequence::deferred_result<void> const& a_start, Absorber const& a_absorber);

    sequence::deferred_result<void> add(Operation const& a_operation) const;

private:
    class CLine;
    struct State;

    std::shared_ptr<State> m_state;
};

} // namespace NKernel
