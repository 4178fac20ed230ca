/*
 * Passes the outcome of protocol commands to the action manager of the Zyl account, which gets the
 * cookie of the command. Success callbacks meet in onActionSuccess, while onError also keeps the
 * flags that describe why the connection failed. Without a Zyl account the outcome is not
 * forwarded, and the extended status getters return zero or an empty string.
 */
#include "account/connectionreader.h"

#include "account.h"
#include "account/readerguard.h"
#include "accounterrors.h"
#include "actionmanager.h"
#include "zylaccount.h"
#include <weftline/logger/log.h>

namespace NKernel {

namespace {

using NZylNetwork::NErrors::ProtocolErrors;

} // namespace

// Has no guard of its own; the callbacks below call it from inside theirs.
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

void CConnectionReader::onSuccess(quint64 a_cookie)
{
    guardCallback(L"onSuccess", [&] { onActionSuccess(a_cookie); });
}

void CConnectionReader::onMessageSended(quint64 a_cookie)
{
    guardCallback(L"onMessageSended", [&] { onActionSuccess(a_cookie); });
}

void CConnectionReader::onSearchEnded(quint64 a_cookie, int)
{
    guardCallback(L"onSearchEnded", [&] { onActionSuccess(a_cookie); });
}

void CConnectionReader::onError(quint64 a_cookie, ProtocolErrors a_code)
{
    guardCallback(L"onError", [&] {
        if (Ptr<CZylAccount> const zylAccount = _zylAccount())
            zylAccount->_actionManager()->failed(a_cookie, a_code, QString());
        // Cookie 0 marks an error that answers no action. If ConnectionLost arrives twice with
        // cookie 0, the first posts a notice and sets the flag, and the second skips this whole
        // block.
        if (a_cookie == 0 && !m_connectionErrorShown) {
            LOG_DEBUG << L"Ошибка не ответ на действие. Надо ее показать. " << int(a_code);
            if (a_code == ProtocolErrors::NetworkError || a_code == ProtocolErrors::ConflictError
                || a_code == ProtocolErrors::ConnectionLost) {
                NAccount::makeConnectionError(_account(), a_code).post_as_notify();
                m_connectionErrorShown = true;
            }
            // Assigned and not just set, so a different error that gets this far turns it back to
            // false.
            m_reconnectingAfterLoss = a_code == ProtocolErrors::ConnectionLost;
        }
        // Stands outside the block above, so a conflict is recorded for any cookie, even after a
        // notice was shown.
        if (a_code == ProtocolErrors::ConflictError)
            m_loggedInElsewhere = true;
    });
}

void CConnectionReader::onStatusChanged(quint64 a_cookie)
{
    guardCallback(L"onStatusChanged", [&] {
        Ptr<CAccount> const account = _account();
        // Read once, before the action completes, so the log and the Zyl account get the same
        // value.
        ContactStatus const status = account->status();
        LOG_INFO << L"[notify] " << L"изменение статуса аккаунта на " << status;
        onActionSuccess(a_cookie);
        if (Ptr<CZylAccount> const zylAccount = _zylAccount())
            zylAccount->onAccountStatusChanged(account, status);
        emit updateProperties();
    });
}

int CConnectionReader::xStatusIcon() const
{
    return guardCallback(L"xStatusIcon", [&] {
        Ptr<CZylAccount> const zylAccount = _zylAccount();
        return zylAccount ? zylAccount->xStatusIcon() : 0;
    });
}

QString CConnectionReader::xStatusText() const
{
    return guardCallback(L"xStatusText", [&] {
        Ptr<CZylAccount> const zylAccount = _zylAccount();
        return zylAccount ? zylAccount->xStatusText() : QString();
    });
}

QString CConnectionReader::xStatusHeader() const
{
    return guardCallback(L"xStatusHeader", [&] {
        Ptr<CZylAccount> const zylAccount = _zylAccount();
        return zylAccount ? zylAccount->xStatusHeader() : QString();
    });
}

} // namespace NKernel
