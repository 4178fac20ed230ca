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
#include <zyl/textconvertor/utf8_check.h>

#include <QDomElement>

#include <ctime>
#include <stdexcept>

namespace NZylServer {

namespace {

QString const kStreamError = QStringLiteral("stream:error");
QString const kError = QStringLiteral("error");
QString const kResponse = QStringLiteral("response");

} // namespace

sequence::deferred_result<QVariant> CZylServerStream::request(QString const& a_method, QVariant const& a_params)
{
    LOG_DEBUG << L"request " << a_method.toStdWString();
    return sendRequest(a_method, a_params);
}

sequence::deferred_result<QVariant> CZylServerStream::sendRequest(QString const& a_method, QVariant const& a_params)
{
    LOG_TRACE << L"request method " << a_method.toStdWString();
    ZYL_LOG_AT(8) << L"param: " << CConvertQVariantToSimpleString().convert(maskCookies(a_params)).toStdWString();
    if (!isStreaming() || isClosing()) {
        LOG_TRACE << L"stream not ready for send request";
        throw_exception(new ZylServerNotReadyError);
    }
    ZYL_ASSERT(isConnected());

    QString const id = nextRequestId();
    LOG_TRACE << L"Request to zyl server: id " << id.toStdWString() << L" method " << a_method.toStdWString();
    LOG_TRACE << L"build request for " << a_method.toStdWString() << L"with id " << id.toStdWString();
    QString json;
    try {
        json = jsonRequest(a_method, a_params);
    } catch (std::logic_error* error) {
        throw_exception(error);
    }
    // History requests carry message texts, which stay out of the log.
    if (a_method.startsWith(QLatin1String("zyl.history."))) {
        LOG_TRACE << L"build json of " << json.size() << L" characters";
    } else {
        LOG_TRACE << L"build json: " << maskCookies(json).toStdWString();
    }
    QString const text = buildRequest(id, json);
    if (!isStringCorrect(text)) {
        LOG_ERROR << L"incorrect string";
        throw_exception(new std::logic_error("incorrect string"));
    }

    sequence::deferred_result<QVariant> const result = m_requests.add(id, a_method, a_params, std::time(nullptr));
    socket_write(text);
    LOG_DEBUG << L"request " << a_method.toStdWString() << L" with id " << id.toStdWString() << L" sended";
    return result;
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
    if (tag != kResponse) {
        LOG_ERROR << L"unknown stranzas " << tag.toStdWString() << L" in server stream";
        return;
    }
    QString const id = a_element.attribute(QStringLiteral("id"));
    LOG_DEBUG << L"response id: " << id.toStdWString();
    dumpAllRequests();
    m_requests.parseJsonResponce(a_element, id);
    if (isClosing() && m_requests.isEmpty())
        finishCloseByLastAnswer();
}

void CZylServerStream::dumpAllRequests()
{
    LOG_TRACE << m_requests.dumpText(std::time(nullptr)).toStdWString();
}

} // namespace NZylServer
