#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/sequence/deferred_result.h>
#include <zyl/plugins/zylservererrors.h>

#include <QDomElement>
#include <QHash>
#include <QString>
#include <QVariant>

#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>

namespace NZylServer {

// One call sent and not yet answered; copies share its result.
struct Request
{
    bool valid = false;
    sequence::deferred_result_controller<QVariant> result;
    QString method;
    QVariant params;
    std::time_t sendTime = 0;
    QString id;
};

// Names the call on an error about its answer; returns the same error.
template <class E> E* addRequestInfo(E* a_error, Request const& a_request)
{
    a_error->setProperty(QStringLiteral("method"), QVariant(a_request.method));
    a_error->setProperty(QStringLiteral("params"), a_request.params);
    a_error->setProperty(QStringLiteral("id"), QVariant(a_request.id));
    return a_error;
}

class CAnswerQueue;

// The calls of one stream waiting for their answers, by request id, and the
// reading of those answers. Every call's result completes once: with the
// answer's "params", a fault, an unreadable answer, or, for a call not
// answered, the stream's end. A large answer (a list's copy is tens of
// megabytes, seconds of parsing) is read on a worker; the answers behind it
// wait for it, so that calls complete in the order their answers came.
class CPendingRequests
{
public:
    // Answers from this many characters on are read on a worker.
    static constexpr int kReadInPlace = 256 * 1024;

    // Logs through the stream's logger and tags; a_answered is called when
    // an answer read on a worker has completed its call and those behind it.
    explicit CPendingRequests(IObjectWithLogger const& a_log, std::function<void()> a_answered = {});
    ~CPendingRequests();

    sequence::deferred_result<QVariant> add(
        QString const& a_id, QString const& a_method, QVariant const& a_params, std::time_t a_now);
    // Calls sent and not yet completed, those whose answers are still read
    // included.
    bool isEmpty() const { return count() == 0; }
    int count() const;
    // Answers received whose calls are not yet completed: one read on a
    // worker and those behind it.
    int answersInReading() const;

    // Completes the request the response names; an id that waits for
    // nothing is logged and dropped.
    void parseJsonResponce(QDomElement const& a_element, QString const& a_id);
    // Fails every request not answered with "clean defer request" and
    // forgets them; an answer still read on a worker completes its call
    // when it is read, and those behind it after it.
    void cleanDeferredRequest();
    // The record of the requests waiting, with their ages at a_now.
    QString dumpText(std::time_t a_now) const;

private:
    mlog::tag_provider<wchar_t>* tags() const { return m_log.tags(); }
    mlog::module_logger_itf<wchar_t>* logger() const { return m_log.logger(); }

    CAnswerQueue& answers();
    // What is still read completes its call; the queue goes to the workers.
    void detachAnswers();

    IObjectWithLogger const& m_log;
    std::function<void()> m_answered;
    QHash<QString, Request> m_requests;
    std::shared_ptr<CAnswerQueue> m_answers;
};

} // namespace NZylServer
