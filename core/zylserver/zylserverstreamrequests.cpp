// The request side of the stream: sending calls and reading their answers.
#include "zylserverstream.h"

#include "callerrors.h"
#include "cookiemask.h"
#include "requestenvelope.h"
#include "streamerrors.h"

#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <weftline/sequence/logic_error.h>
#include <weftline/sequence/variant_to_string.h>

#include <QDomElement>
#include <QThreadPool>

#include <ctime>
#include <stdexcept>
#include <utility>

namespace NZylServer {

namespace {

// Turns method calls into stanzas written to the socket and routes incoming stanzas back to the
// calls they answer. A small call is encoded at once; a large one is encoded on a pool thread
// while its entry holds its place in m_outgoing, so stanzas leave in the order the calls were
// made. Writing a call moves it into m_requests, where the answer is looked up by id. A closing
// stream takes no new calls and ends when m_requests is empty.
QString const kStreamError = QStringLiteral("stream:error");
QString const kError = QStringLiteral("error");
QString const kResponse = QStringLiteral("response");

} // namespace

sequence::deferred_result<QVariant> CZylServerStream::request(QString const& a_method, QVariant const& a_params)
{
    LOG_DEBUG << L"request " << a_method.toStdWString();
    return sendRequest(a_method, a_params);
}

// A call refused here, or one whose small stanza cannot be encoded, throws straight to the caller
// with nothing queued or registered. A large call that fails to encode reports it through the
// returned deferred instead.
sequence::deferred_result<QVariant> CZylServerStream::sendRequest(QString const& a_method, QVariant const& a_params)
{
    LOG_TRACE << L"request method " << a_method.toStdWString();
    ZYL_LOG_AT(8) << L"param: " << CConvertQVariantToSimpleString().convert(maskCookies(a_params)).toStdWString();
    if (!isStreaming() || isClosing()) {
        LOG_TRACE << L"stream not ready for send request";
        throw_exception(new ZylServerNotReadyError);
    }
    ZYL_ASSERT(isConnected());

    auto const outgoing = std::make_shared<Outgoing>();
    outgoing->id = nextRequestId();
    outgoing->method = a_method;
    outgoing->params = a_params;
    LOG_TRACE << L"Request to zyl server: id " << outgoing->id.toStdWString() << L" method " << a_method.toStdWString();
    if (isLargeRequest(a_params)) {
        encodeOnWorker(outgoing);
        return queueRequest(outgoing);
    }
    try {
        outgoing->stanza = encodeStanza(outgoing->id, a_method, a_params);
    } catch (std::logic_error* error) {
        LOG_ERROR << L"request " << a_method.toStdWString() << L" not encoded: " << error->what();
        throw_exception(error);
    }
    outgoing->encoded = true;
    // Even a finished stanza must wait if anything is queued, or it would overtake a larger call
    // made earlier.
    if (m_outgoing.isEmpty())
        return writeRequest(*outgoing);
    return queueRequest(outgoing);
}

sequence::deferred_result<QVariant> CZylServerStream::queueRequest(std::shared_ptr<Outgoing> const& a_request)
{
    LOG_TRACE << L"request " << a_request->id.toStdWString() << L" waits behind " << m_outgoing.size();
    m_outgoing.append(a_request);
    return a_request->result;
}

// At a contact list's upload the stanza is tens of megabytes: checking it
// would hold the GUI thread for a second. A text source of the call is read
// again, a part at a time, as the socket sends.
void CZylServerStream::encodeOnWorker(std::shared_ptr<Outgoing> const& a_request)
{
    LOG_TRACE << L"encode request " << a_request->id.toStdWString() << L" on a worker";
    using Encoded = std::pair<CStanza, sequence::exception>;
    sequence::deferred_result_controller<Encoded> const done;
    QString const id = a_request->id;
    QString const method = a_request->method;
    // The worker gets its own copies of the id, method and parameters and touches neither the
    // stream nor the queue entry.
    QVariant const params = a_request->params;
    QThreadPool::globalInstance()->start([done, id, method, params] {
        try {
            done.toResult(Encoded(encodeStanza(id, method, params), sequence::exception()));
        } catch (std::logic_error* error) {
            // An encoding error travels as an ordinary result beside an empty stanza, so one
            // callback handles both outcomes and the call fails only when its turn in the queue
            // comes.
            done.toResult(Encoded(CStanza(), sequence::exception(error)));
        }
    });
    Ptr<CZylServerStream> const self = _this_ptr(this);
    // The strong self keeps the stream alive until the worker reports. The entry is held weakly:
    // once failOutgoing has dropped it, the late stanza is discarded.
    std::weak_ptr<Outgoing> const request = a_request;
    done.add_callback([self, request](Encoded const& a_encoded) {
        std::shared_ptr<Outgoing> const waiting = request.lock();
        if (!waiting)
            return;
        waiting->stanza = a_encoded.first;
        waiting->error = a_encoded.second;
        waiting->encoded = true;
        self->sendEncoded();
    });
}

// Stops at the first entry still being encoded. With A large, B small and C large queued, C
// finishing first sends nothing; A finishing then sends A, B and C in one pass.
void CZylServerStream::sendEncoded()
{
    while (!m_outgoing.isEmpty() && m_outgoing.first()->encoded) {
        std::shared_ptr<Outgoing> const next = m_outgoing.takeFirst();
        if (next->error) {
            LOG_ERROR << L"request " << next->method.toStdWString() << L" not encoded";
            // Only this call fails; the loop goes on with those behind it.
            next->result.toException(next->error);
        } else if (!isStreaming() || isClosing()) {
            LOG_TRACE << L"stream closed before request " << next->id.toStdWString() << L" was sent";
            next->result.toException(sequence::exception(new ZylServerNotReadyError));
        } else {
            // The caller already holds this result from queueRequest, while writeRequest creates a
            // new one, so the answer or error is passed from one to the other.
            sequence::deferred_result_controller<QVariant> const result = next->result;
            sequence::deferred_result<QVariant> const answer = writeRequest(*next);
            answer.add_callback([result](QVariant const& a_answer) { result.toResult(a_answer); });
            answer.add_exception_callback(
                [result](sequence::exception const& a_error) { result.toException(a_error); });
        }
    }
}

sequence::deferred_result<QVariant> CZylServerStream::writeRequest(Outgoing const& a_request)
{
    // Registered before the write, so the call is already pending whatever the write sets off.
    sequence::deferred_result<QVariant> const result
        = m_requests.add(a_request.id, a_request.method, a_request.params, std::time(nullptr));
    writeStanza(a_request.stanza);
    LOG_DEBUG << L"request " << a_request.method.toStdWString() << L" with id " << a_request.id.toStdWString()
              << L" sended";
    return result;
}

void CZylServerStream::failOutgoing()
{
    // The member is emptied before any call fails, so a callback that comes back into the stream
    // finds no half-processed queue.
    QList<std::shared_ptr<Outgoing>> const outgoing = std::exchange(m_outgoing, {});
    for (std::shared_ptr<Outgoing> const& request : outgoing)
        request->result.toException(sequence::exception(new ZylServerNotReadyError));
}

void CZylServerStream::parseResponce(QDomElement const& a_element)
{
    QString const tag = a_element.tagName();
    if (tag == kStreamError || tag == kError) {
        LOG_ERROR << L"error in server stream";
        ZYL_ASSERT(isStreaming());
        streamClose(notification::CError(serverZylStreamError));
        return;
    }
    // An unknown stanza is dropped and the stream carries on, unlike an error stanza, which ends
    // it.
    if (tag != kResponse) {
        LOG_ERROR << L"unknown stranzas " << tag.toStdWString() << L" in server stream";
        return;
    }
    QString const id = a_element.attribute(QStringLiteral("id"));
    LOG_DEBUG << L"response id: " << id.toStdWString();
    // Dumped before the answer is handled, so the log still lists the call being answered.
    dumpAllRequests();
    m_requests.parseJsonResponce(a_element, id);
    finishCloseIfAnswered();
}

// With two calls pending at the close, completing the first changes nothing; completing the second
// empties m_requests and finishes the close.
void CZylServerStream::finishCloseIfAnswered()
{
    if (isClosing() && m_requests.isEmpty())
        finishCloseByLastAnswer();
}

void CZylServerStream::dumpAllRequests()
{
    LOG_TRACE << m_requests.dumpText(std::time(nullptr)).toStdWString();
}

} // namespace NZylServer
