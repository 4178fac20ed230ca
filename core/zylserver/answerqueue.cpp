/*
 * Parses the service's answers and completes their calls strictly in order of arrival. add()
 * queues an answer and reads it in place or on a worker; either way completeRead() then completes
 * the run of read answers at the front. complete() sorts each one into a result, a fault or an
 * unreadable answer, and the request's deferred result gets the outcome. The queue must be owned
 * by a shared pointer before add() or detach() is called, as both may use shared_from_this().
 */
#include "answerqueue.h"

#include "callerrors.h"
#include "variantparser.h"

#include <weftline/json/reader.h>
#include <weftline/logger/log.h>
#include <weftline/sequence/exception.h>

#include <QThreadPool>
#include <QVariantMap>

#include <stdexcept>
#include <utility>

namespace NZylServer {

namespace {

QString const kMethodResponse = QStringLiteral("methodResponse");
QString const kFault = QStringLiteral("fault");
QString const kParams = QStringLiteral("params");
QString const kFaultCode = QStringLiteral("fault_code");
QString const kFaultMessage = QStringLiteral("fault_message");

QString const kInvalidJson = QStringLiteral("parse json responce from zyl server failed");
QString const kInvalidRoot = QStringLiteral("invalid root json responce tag");

template <class E> void fail(Request const& a_request, E* a_error)
{
    a_request.result.toException(sequence::exception(a_error));
}

// The answer's JSON; false for text that does not parse.
bool readJson(QString const& a_text, QVariant& a_value)
{
    try {
        a_value = json::CReader().read(a_text);
        return true;
    } catch (std::logic_error* error) {
        // The reader throws a pointer, so the handler has to delete it.
        delete error;
        return false;
    }
}

} // namespace

struct CAnswerQueue::Answer
{
    Request request;
    QString text;
    bool read = false;
    bool readable = false;
    QVariant value;
};

CAnswerQueue::CAnswerQueue(IObjectWithLogger const& a_log, std::function<void()> a_answered)
    : CopyLogger(&a_log)
    , m_answered(std::move(a_answered))
{
}

void CAnswerQueue::add(Request const& a_request, QString const& a_text)
{
    auto const answer = std::make_shared<Answer>();
    answer->request = a_request;
    answer->text = a_text;
    // Queued before it is read, which fixes its place. If a large answer A is still on a worker
    // when a small B arrives, B is read at once but stays behind A; A's callback later completes
    // both, A first.
    m_answers.push_back(answer);
    if (a_text.size() >= CPendingRequests::kReadInPlace) {
        readOnWorker(answer);
        return;
    }
    answer->readable = readJson(answer->text, answer->value);
    answer->read = true;
    completeRead();
}

void CAnswerQueue::detach()
{
    m_answered = nullptr;
    // Only a queue that still has answers may hold itself: completeRead() drops the reference when
    // the last one is done. An empty queue would have nothing left to trigger that and would never
    // be freed.
    if (!m_answers.empty())
        m_self = shared_from_this();
}

// The worker holds only the text; the answer belongs to the queue.
void CAnswerQueue::readOnWorker(std::shared_ptr<Answer> const& a_answer)
{
    LOG_DEBUG << L"the answer for request " << a_answer->request.id.toStdWString() << L" of " << a_answer->text.size()
              << L" characters is read on a worker";
    using Read = std::pair<bool, QVariant>;
    sequence::deferred_result_controller<Read> const done;
    QString const text = a_answer->text;
    QThreadPool::globalInstance()->start([done, text] {
        QVariant value;
        bool const readable = readJson(text, value);
        done.toResult(Read(readable, value));
    });
    std::weak_ptr<CAnswerQueue> const queue = shared_from_this();
    std::weak_ptr<Answer> const waiting = a_answer;
    done.add_callback([queue, waiting](Read const& a_read) {
        std::shared_ptr<CAnswerQueue> const answers = queue.lock();
        std::shared_ptr<Answer> const answer = waiting.lock();
        // The queue may have been released before the worker finished; its answers went with it,
        // and the parsed value is dropped.
        if (!answers || !answer)
            return;
        answer->readable = a_read.first;
        answer->value = a_read.second;
        answer->read = true;
        answers->completeRead();
        // Tested after completeRead(), since completing a call may lead to detach(), which clears
        // the function. The local shared pointer keeps the queue alive up to here, even if m_self
        // has just been reset.
        if (answers->m_answered)
            answers->m_answered();
    });
}

// Called while the queue is held from outside: a detached queue lets itself
// go here once empty.
void CAnswerQueue::completeRead()
{
    while (!m_answers.empty() && m_answers.front()->read) {
        std::shared_ptr<Answer> const answer = m_answers.front();
        // Taken out before its call is completed, so that code run by the completion and leading
        // back here finds the next answer and not this one again. The local pointer keeps the
        // answer alive meanwhile.
        m_answers.pop_front();
        complete(*answer);
    }
    if (m_answers.empty())
        m_self.reset();
}

void CAnswerQueue::complete(Answer const& a_answer)
{
    Request const& request = a_answer.request;
    std::wstring const id = request.id.toStdWString();
    QVariantMap const root = a_answer.value.toMap();
    // toMap() gives an empty map for anything that is not an object, so a bare number or a list
    // fails the size test just as {} does.
    if (!a_answer.readable || root.size() != 1) {
        LOG_ERROR << L"invalide json for request " << id;
        failUnreadable(request, a_answer.text, kInvalidJson);
        return;
    }
    QString const tag = root.firstKey();
    QVariant const member = root.first();
    if (tag == kMethodResponse) {
        LOG_DEBUG << L"success request " << id;
        // For {"methodResponse": {"params": 5}} the result is 5. Without "params" the call still
        // succeeds, with an invalid QVariant.
        request.result.toResult(member.toMap().value(kParams));
    } else if (tag == kFault) {
        try {
            completeFault(request, member);
        } catch (sequence::exception const&) {
            // The fault's members are parsed before the call is failed, so a parse error leaves
            // the call open and it can be failed here as unreadable.
            LOG_ERROR << L"invalide json for request " << id << L": unreadable fault";
            failUnreadable(request, a_answer.text, kInvalidJson);
        }
    } else {
        LOG_ERROR << L"invalide json for request " << id << L": invalide tag";
        failUnreadable(request, a_answer.text, kInvalidRoot);
    }
}

void CAnswerQueue::completeFault(Request const& a_request, QVariant const& a_fault)
{
    int const code = NParser::member<int, true>(kFaultCode, 0).from(a_fault);
    QString const message = NParser::member<QString, true>(kFaultMessage, QString()).from(a_fault);
    LOG_DEBUG << L"error request " << a_request.id.toStdWString() << L" with " << code << L":"
              << message.toStdWString();
    auto* error = new ZylServerResponceFailed;
    error->setProperty(QStringLiteral("code"), code);
    error->setProperty(QStringLiteral("message"), message);
    error->method(a_request.method);
    error->setProperty(kParams, a_request.params);
    error->id(a_request.id);
    fail(a_request, error);
}

void CAnswerQueue::failUnreadable(Request const& a_request, QString const& a_text, QString const& a_message)
{
    auto* error = new ZylServerInvalidJsonResponceError(a_message);
    error->invalideJson(a_text);
    fail(a_request, addRequestInfo(error, a_request));
}

} // namespace NZylServer
