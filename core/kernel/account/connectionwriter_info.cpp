/*
 * Queues a request for a talker's details under otGetInfo; requestInfo gives the same result as a
 * defer.
 */
#include "account/connectionwriter.h"

#include "account.h"
#include "account/writererrors.h"
#include <weftline/logger/log.h>

namespace NKernel {

sequence::deferred_result<void> CConnectionWriter::_requestInfo(Ptr<CTalker> const& a_talker)
{
    LOG_INFO << L"Запрос инфы для " << a_talker->id().toStdWString();
    Ptr<CAccount> const self = _account();
    // Read now, so the queued operation needs only the uin and does not hold the talker.
    Uin const uin(a_talker->_uin());
    return addOperation([self, uin] { return self->_sendRequestInfo(uin); }, otGetInfo);
}

Ptr<defer::defer_base> CConnectionWriter::requestInfo(Ptr<CTalker> const& a_talker)
{
    return makeDefer(_requestInfo(a_talker));
}

} // namespace NKernel
