#pragma once

#include "pendingrequests.h"

#include <weftline/logger/object_with_logger.h>

#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>

namespace NZylServer {

// The answers received whose calls are not yet completed, in the order they
// came. A large answer (a list's copy is tens of megabytes, seconds of
// parsing) is read on a worker, and the answers behind it wait for it. An
// answer received whole before the stream's end completes its call after
// it, as one read in place does: a detached queue keeps itself until then.
class CAnswerQueue : public CopyLogger, public std::enable_shared_from_this<CAnswerQueue>
{
public:
    // a_answered is called when an answer read on a worker has completed its
    // call and those behind it, until the queue is detached.
    CAnswerQueue(IObjectWithLogger const& a_log, std::function<void()> a_answered);

    // Reads the answer, in place or, from CPendingRequests::kReadInPlace
    // characters on, on a worker. The queue is held by a shared pointer.
    void add(Request const& a_request, QString const& a_text);
    int size() const { return int(m_answers.size()); }
    // The stream ends: what is still read completes its call, told to no one.
    void detach();

private:
    struct Answer;

    void readOnWorker(std::shared_ptr<Answer> const& a_answer);
    // Completes the calls at the front whose answers are read.
    void completeRead();
    void complete(Answer const& a_answer);
    void completeFault(Request const& a_request, QVariant const& a_fault);
    void failUnreadable(Request const& a_request, QString const& a_text, QString const& a_message);

    std::function<void()> m_answered;
    std::deque<std::shared_ptr<Answer>> m_answers;
    // Held while detached with answers still read: the workers' callbacks
    // hold the queue weakly, as one may be dropped on a worker at the quit.
    std::shared_ptr<CAnswerQueue> m_self;
};

} // namespace NZylServer
