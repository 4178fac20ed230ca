#include "pendingrequests.h"

#include "callerrors.h"
#include "cookiemask.h"
#include "variantparser.h"

#include <weftline/json/reader.h>
#include <weftline/logger/log.h>
#include <weftline/sequence/exception.h>

#include <QDomElement>
#include <QStringList>
#include <QThreadPool>
#include <QVariantMap>

#include <memory>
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

std::wstring const kIndent(19, L' ');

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
        delete error;
        return false;
    }
}

} // namespace

struct CPendingRequests::Answer
{
    Request request;
    QString text;
    bool read = false;
    bool readable = false;
    QVariant value;
};

CPendingRequests::CPendingRequests(IObjectWithLogger const& a_log, std::function<void()> a_answered)
    : m_log(a_log)
    , m_answered(std::move(a_answered))
{
}

CPendingRequests::~CPendingRequests() = default;

sequence::deferred_result<QVariant> CPendingRequests::add(
    QString const& a_id, QString const& a_method, QVariant const& a_params, std::time_t a_now)
{
    Request request;
    request.valid = true;
    request.method = a_method;
    request.params = a_params;
    request.sendTime = a_now;
    request.id = a_id;
    m_requests.insert(a_id, request);
    return request.result;
}

namespace {

// The stanza's text. The DOM's text() copies it even from a single text
// node; a list's copy is tens of megabytes, so that node's value is shared.
QString stanzaText(QDomElement const& a_element)
{
    QDomNode node = a_element;
    for (;;) {
        QDomNode const child = node.firstChild();
        if (child.isNull() || !child.nextSibling().isNull())
            return a_element.text();
        if (child.isText())
            return child.nodeValue();
        if (!child.isElement())
            return a_element.text();
        node = child;
    }
}

} // namespace

void CPendingRequests::parseJsonResponce(QDomElement const& a_element, QString const& a_id)
{
    LOG_TRACE << L"parse json responce with id " << a_id.toStdWString();
    Request const request = m_requests.take(a_id);
    if (!request.valid) {
        LOG_ERROR << L"Request with id " << a_id.toStdWString() << L"not found";
        return;
    }
    auto const answer = std::make_shared<Answer>();
    answer->request = request;
    answer->text = stanzaText(a_element);
    ZYL_LOG_AT(8) << L"parse json responce" << maskCookies(answer->text).toStdWString();
    m_answers.push_back(answer);
    if (answer->text.size() >= kReadInPlace) {
        readOnWorker(answer);
        return;
    }
    answer->readable = readJson(answer->text, answer->value);
    answer->read = true;
    completeRead();
}

// The worker holds only the text: an answer dropped at the stream's end is
// not completed by it, and its text goes with the worker.
void CPendingRequests::readOnWorker(std::shared_ptr<Answer> const& a_answer)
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
    std::weak_ptr<Answer> const waiting = a_answer;
    done.add_callback([this, waiting](Read const& a_read) {
        // Gone with the stream's end, which failed its call, or with the
        // stream itself; then this is gone too.
        std::shared_ptr<Answer> const answer = waiting.lock();
        if (!answer)
            return;
        answer->readable = a_read.first;
        answer->value = a_read.second;
        answer->read = true;
        completeRead();
        if (m_answered)
            m_answered();
    });
}

void CPendingRequests::completeRead()
{
    while (!m_answers.empty() && m_answers.front()->read) {
        std::shared_ptr<Answer> const answer = m_answers.front();
        m_answers.pop_front();
        complete(*answer);
    }
}

void CPendingRequests::complete(Answer const& a_answer)
{
    Request const& request = a_answer.request;
    std::wstring const id = request.id.toStdWString();
    QVariantMap const root = a_answer.value.toMap();
    if (!a_answer.readable || root.size() != 1) {
        LOG_ERROR << L"invalide json for request " << id;
        failUnreadable(request, a_answer.text, kInvalidJson);
        return;
    }
    QString const tag = root.firstKey();
    QVariant const member = root.first();
    if (tag == kMethodResponse) {
        LOG_DEBUG << L"success request " << id;
        request.result.toResult(member.toMap().value(kParams));
    } else if (tag == kFault) {
        try {
            completeFault(request, member);
        } catch (sequence::exception const&) {
            LOG_ERROR << L"invalide json for request " << id << L": unreadable fault";
            failUnreadable(request, a_answer.text, kInvalidJson);
        }
    } else {
        LOG_ERROR << L"invalide json for request " << id << L": invalide tag";
        failUnreadable(request, a_answer.text, kInvalidRoot);
    }
}

void CPendingRequests::completeFault(Request const& a_request, QVariant const& a_fault)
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

void CPendingRequests::failUnreadable(Request const& a_request, QString const& a_text, QString const& a_message)
{
    auto* error = new ZylServerInvalidJsonResponceError(a_message);
    error->invalideJson(a_text);
    fail(a_request, addRequestInfo(error, a_request));
}

void CPendingRequests::cleanDeferredRequest()
{
    QHash<QString, Request> const requests = std::exchange(m_requests, {});
    std::deque<std::shared_ptr<Answer>> const answers = std::exchange(m_answers, {});
    for (std::shared_ptr<Answer> const& answer : answers)
        fail(answer->request, new RequestDroppedByStreamEnd);
    for (Request const& request : requests)
        fail(request, new RequestDroppedByStreamEnd);
}

QString CPendingRequests::dumpText(std::time_t a_now) const
{
    QString text = QStringLiteral("non answered request: %1\n").arg(m_requests.size());
    QString const indent = QString::fromStdWString(kIndent);
    text += indent + QStringLiteral("current requests for time %1\n").arg(qint64(a_now));
    for (Request const& request : m_requests) {
        text += indent
            + QStringLiteral("request %1 with id %2 old %3 sec\n")
                  .arg(request.method, request.id, QString::number(qint64(a_now - request.sendTime)));
    }
    text += indent + QStringLiteral("end request list");
    return text;
}

} // namespace NZylServer
