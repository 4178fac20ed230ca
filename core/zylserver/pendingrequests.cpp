/*
 * Holds the calls sent on a stream until they are answered or the stream ends. add() stores a
 * request by id and returns its result; parseJsonResponce() takes the request out and hands it,
 * with the stanza's text, to the answer queue. A request is thus in the hash or in the queue, and
 * count() adds the two. cleanDeferredRequest() lets the queue go and fails what the hash still
 * holds.
 */
#include "pendingrequests.h"

#include "answerqueue.h"
#include "cookiemask.h"

#include <weftline/logger/log.h>

#include <QDomElement>

#include <utility>

namespace NZylServer {

namespace {

std::wstring const kIndent(19, L' ');

// The stanza's text. The DOM's text() copies it even from a single text
// node; a list's copy is tens of megabytes, so that node's value is shared.
QString stanzaText(QDomElement const& a_element)
{
    QDomNode node = a_element;
    for (;;) {
        QDomNode const child = node.firstChild();
        // An element that is empty or has several children ends the descent, and text() collects
        // whatever there is from the top.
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

CPendingRequests::CPendingRequests(IObjectWithLogger const& a_log, std::function<void()> a_answered)
    : m_log(a_log)
    , m_answered(std::move(a_answered))
{
}

CPendingRequests::~CPendingRequests()
{
    detachAnswers();
}

int CPendingRequests::count() const
{
    return m_requests.size() + answersInReading();
}

int CPendingRequests::answersInReading() const
{
    return m_answers ? m_answers->size() : 0;
}

// Made at the first answer, so that its records carry the stream's tags.
CAnswerQueue& CPendingRequests::answers()
{
    if (!m_answers)
        m_answers = std::make_shared<CAnswerQueue>(m_log, m_answered);
    return *m_answers;
}

void CPendingRequests::detachAnswers()
{
    if (!m_answers)
        return;
    if (m_answers->size() > 0) {
        LOG_DEBUG << L"the stream ends with " << m_answers->size() << L" answers still read";
    }
    // detach() has to come before the pointer is dropped; a later answer makes a new queue through
    // answers().
    m_answers->detach();
    m_answers.reset();
}

sequence::deferred_result<QVariant> CPendingRequests::add(
    QString const& a_id, QString const& a_method, QVariant const& a_params, std::time_t a_now)
{
    Request request;
    // Tells a stored request from the default one that take() returns for an unknown id.
    request.valid = true;
    request.method = a_method;
    request.params = a_params;
    request.sendTime = a_now;
    request.id = a_id;
    // The id must not be waiting already: insert() would replace that request, and its answer
    // could no longer be matched to it.
    m_requests.insert(a_id, request);
    return request.result;
}

void CPendingRequests::parseJsonResponce(QDomElement const& a_element, QString const& a_id)
{
    LOG_TRACE << L"parse json responce with id " << a_id.toStdWString();
    // Taken out before the answer is read, so a second answer with the same id is logged as not
    // found.
    Request const request = m_requests.take(a_id);
    if (!request.valid) {
        LOG_ERROR << L"Request with id " << a_id.toStdWString() << L"not found";
        return;
    }
    QString const text = stanzaText(a_element);
    ZYL_LOG_AT(8) << L"parse json responce" << maskCookies(text).toStdWString();
    answers().add(request, text);
}

void CPendingRequests::cleanDeferredRequest()
{
    // The hash is emptied before any result fails, so that code reacting to a failure finds no old
    // requests and can add new ones without disturbing the loop.
    QHash<QString, Request> const requests = std::exchange(m_requests, {});
    detachAnswers();
    for (Request const& request : requests)
        request.result.toException(sequence::exception(new RequestDroppedByStreamEnd));
}

// Lists the hash only; calls whose answers are still being read do not appear.
QString CPendingRequests::dumpText(std::time_t a_now) const
{
    QString text = QStringLiteral("non answered request: %1\n").arg(m_requests.size());
    QString const indent = QString::fromStdWString(kIndent);
    text += indent + QStringLiteral("current requests for time %1\n").arg(qint64(a_now));
    for (Request const& request : m_requests) {
        // A request sent at 100 and dumped at 130 shows "old 30 sec". The arg() with several
        // strings replaces in one pass, so a "%1" inside a method name or id stays as it is.
        text += indent
            + QStringLiteral("request %1 with id %2 old %3 sec\n")
                  .arg(request.method, request.id, QString::number(qint64(a_now - request.sendTime)));
    }
    text += indent + QStringLiteral("end request list");
    return text;
}

} // namespace NZylServer
