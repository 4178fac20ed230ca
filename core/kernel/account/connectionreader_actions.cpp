/*
 * Passes the outcome of a protocol command, known by its cookie, to the zyl account's action
 * manager; when the zyl account is gone the outcome is dropped.
 */
#include "account/connectionreader.h"

#include "actionmanager.h"
#include "zylaccount.h"
#include <weftline/logger/log.h>

namespace NKernel {

void CConnectionReader::onActionSuccess(quint64 a_cookie)
{
    LOG_INFO << L"Протокольная команда с кукой " << a_cookie << L" завершена успешно";
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->_actionManager()->success(a_cookie);
}

void CConnectionReader::onConnectionError(quint64 a_cookie)
{
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->_actionManager()->cooperationFailed(a_cookie);
}

} // namespace NKernel
