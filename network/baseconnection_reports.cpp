// What the connection tells its account: the ends of its queries, its state
// and status, and the protocol's events.
#include <zyl/network/baseconnection.h>

#include "charsetguess.h"
#include "guarded.h"
#include <zyl/network/authorizerequest.h>
#include <zyl/network/baseprotocol.h>
#include <zyl/network/check.h>
#include <zyl/network/query.h>
#include <zyl/protocol/iaccountinternal.h>

#include <utility>

namespace NZylNetwork {

using namespace NErrors;

// Calling the general slot directly keeps sender() as it was, so the query is still found there.
void CBaseConnection::onRosterEditSuccess()
{
    onQueryComplete();
}

void CBaseConnection::onRosterEditError()
{
    onQueryFailed();
}

void CBaseConnection::onQueryComplete()
{
    if (CQuery const* const query = senderQuery())
        reportSuccess(query->actionCookie());
}

// The code the query recorded stays in the query: the account hears 16.
void CBaseConnection::onQueryFailed()
{
    // What the network has no way to do keeps its kind, so that the user
    // reads that and not an unknown error.
    if (CQuery const* const query = senderQuery())
        reportError(query->actionCookie(), query->lastError() == NoImplement ? NoImplement : UnknownError);
}

// A sent message has its own call to the account in place of the general success; its failure
// takes the general way.
void CBaseConnection::onMessageSended()
{
    CQuery const* const query = senderQuery();
    if (query && m_account)
        m_account->onMessageSended(query->actionCookie());
}

void CBaseConnection::onMessageFailed()
{
    onQueryFailed();
}

// Cookie 0 marks a search whose caller was already answered or never asked for an answer, so its
// end is passed over here and in onSearchError().
void CBaseConnection::onSearchComplete()
{
    CQuery const* const query = senderQuery();
    if (query && query->actionCookie() != 0 && m_account)
        m_account->onSearchEnded(query->actionCookie(), -1);
}

void CBaseConnection::onSearchError()
{
    CQuery const* const query = senderQuery();
    // Whatever code the query recorded, the account hears that nothing was found.
    if (query && query->actionCookie() != 0)
        reportError(query->actionCookie(), NotFound);
}

// Ends a sign-on. The connection becomes ready with the status the query was sent for, unless the
// server kept another one in the meantime.
void CBaseConnection::onConnected()
{
    CQuery const* const query = senderQuery();
    if (!query)
        return;
    int const target = endStatusQuery(query);
    // Read and reset in one step, so that the kept status serves this sign-on only.
    int const kept = std::exchange(m_signOnStatusKept, int(ContactStatus::Unknown));
    // Something else has already brought the connection up: the cookie is answered and the status
    // stays as it is.
    if (m_state == csConnected) {
        reportError(query->actionCookie(), NoError);
    } else if (kept == ContactStatus::Unknown || kept == target) {
        becomeReady(query->actionCookie(), target);
    } else {
        // Signed on, but not as asked. If Away was wanted and Online kept, the account sees Online
        // under cookie 0 and the cookie gets an error.
        becomeReady(0, kept);
        reportError(query->actionCookie(), UnknownError);
    }
}

// Records that the server holds another status than the one asked for. Before the connection is
// ready the value waits for onConnected(); afterwards it replaces the current status at once and
// is reported under cookie 0.
void CBaseConnection::signOnStatusRefused(int a_kept)
{
    if (m_state != csConnected) {
        m_signOnStatusKept = a_kept;
        return;
    }
    m_currentStatus = a_kept;
    reportStatus(0);
}

void CBaseConnection::onConnectFailed()
{
    CQuery const* const query = senderQuery();
    if (!query)
        return;
    // The account does not learn whether login or password was wrong: both reach it as
    // InvalidArguments.
    ProtocolErrors code = query->lastError();
    if (code == InvalidLogin || code == InvalidPassword)
        code = InvalidArguments;
    // A failure without a code must not reach the account as success.
    if (code == NoError)
        code = UnknownError;
    endStatusQuery(query);
    setState(csDisconnected, query->actionCookie(), code);
}

void CBaseConnection::onStatusChanged()
{
    CQuery const* const query = senderQuery();
    if (!query)
        return;
    // The status comes from the ended query and not from m_targetStatus, which may already belong
    // to a later change.
    m_currentStatus = endStatusQuery(query);
    reportStatus(query->actionCookie());
}

void CBaseConnection::onSetStatusFailed()
{
    CQuery const* const query = senderQuery();
    if (!query)
        return;
    // Only the pending entry goes; the current status stays, since the change did not happen.
    endStatusQuery(query);
    reportError(query->actionCookie(), UnknownError);
}

void CBaseConnection::listLoaded()
{
    if (m_account)
        m_account->onContactListLoaded();
}

void CBaseConnection::contactsLoaded()
{
    listLoaded();
}

void CBaseConnection::onAuthRequestAccepted(QString a_reason)
{
    answerAuthRequest(true, a_reason);
}

void CBaseConnection::onAuthRequestRejected(QString a_reason)
{
    answerAuthRequest(false, a_reason);
}

// Works only as part of a slot called by the request, since sender() is how the request is found.
// The result of guarded() is not tested, so the request is released whether or not the answer
// could be sent.
void CBaseConnection::answerAuthRequest(bool a_grant, QString const& a_reason)
{
    auto* const request = qobject_cast<CBaseRequest*>(sender());
    if (!request)
        return;
    QString const contact = request->parameterValue(NRequests::requestFrom).toString();
    guarded([&] { authorizeContact(contact, a_grant, a_reason); });
    request->release();
}

void CBaseConnection::onAuthRequestReceived(QString const& a_from, QString const& a_reason)
{
    if (!m_account)
        return;
    auto* const request = new CAuthorizeRequest(a_from, a_reason, this);
    // The signals are connected before the account gets the request, as it may answer within
    // onRequest(). An ignored request just releases itself, and the contact is sent nothing.
    ZYL_NETWORK_CHECK(QObject::connect(request, SIGNAL(accepted(QString)), this, SLOT(onAuthRequestAccepted(QString))));
    ZYL_NETWORK_CHECK(QObject::connect(request, SIGNAL(rejected(QString)), this, SLOT(onAuthRequestRejected(QString))));
    ZYL_NETWORK_CHECK(QObject::connect(request, SIGNAL(ignored()), request, SLOT(release())));
    m_account->onRequest(request);
}

// The one entry for state changes. Connected and disconnected also settle the status and answer
// the cookie; the states in between are only stored and reported, and their cookie and code are
// not used.
void CBaseConnection::setState(eConnectionState a_state, quint64 a_cookie, ProtocolErrors a_code)
{
    switch (a_state) {
    case csConnected:
        if (m_state != csConnected)
            onConnectionReady(a_cookie);
        else
            reportError(a_cookie, NoError);
        break;
    case csDisconnected:
        onConnectionLost(a_cookie, a_code);
        break;
    default:
        m_state = a_state;
        reportState();
        break;
    }
}

void CBaseConnection::onConnectionReady(quint64 a_cookie)
{
    int const reached = m_targetStatus;
    // Cleared before becomeReady(), because the account is called back there and may set a new
    // target that must not be lost.
    m_targetStatus = ContactStatus::Unknown;
    becomeReady(a_cookie, reached);
}

// The state is reported before the status changes, so during the first report status() still gives
// the old value. The cookie is answered by the status report.
void CBaseConnection::becomeReady(quint64 a_cookie, int a_status)
{
    m_state = csConnected;
    reportState();
    m_currentStatus = a_status;
    reportStatus(a_cookie);
}

// Answers the cookie first, then reports Offline, then the new state, so the account still sees
// the old state in the first two calls. An error is reported even under cookie 0, while a wanted
// disconnect under cookie 0 gives no answer.
void CBaseConnection::onConnectionLost(quint64 a_cookie, ProtocolErrors a_code)
{
    if (a_code != NoError)
        reportError(a_cookie, a_code);
    else if (a_cookie != 0)
        reportSuccess(a_cookie);
    m_targetStatus = ContactStatus::Unknown;
    m_currentStatus = ContactStatus::Offline;
    reportStatus(0);
    m_state = csDisconnected;
    reportState();
}

void CBaseConnection::setContactStatus(QString const& a_uin, ContactStatus a_status)
{
    if (m_account)
        m_account->onContactStatusChanged(a_uin, a_status);
}

// Types other than begun and finished are dropped, as the account knows only typing or not typing.
void CBaseConnection::onTypingNotify(QString const& a_uin, NValues::WriteNotifyType a_type)
{
    if (!m_account || (a_type != NValues::TypingFinished && a_type != NValues::TypingBegun))
        return;
    m_account->onWriteNotify(a_uin, a_type == NValues::TypingBegun);
}

void CBaseConnection::onContactFound(QHash<QString, QVariant> const& a_props)
{
    if (m_account)
        m_account->onContactFound(a_props.value(PROPERTIES::Uin).toString(), a_props);
}

void CBaseConnection::onMessageReceived(QString const& a_from, QHash<QString, QVariant> a_message)
{
    // A charset named by the protocol wins. Otherwise it is guessed from the raw bytes, and the
    // text itself is passed on undecoded.
    if (!a_message.contains(PROPERTIES::MsgCharset)) {
        QByteArray const charset = guessMessageCharset(a_message.value(PROPERTIES::MsgText).toByteArray());
        a_message.insert(PROPERTIES::MsgCharset, QString::fromLatin1(charset));
    }
    if (m_account)
        m_account->onMessageReceived(a_from, a_message);
}

void CBaseConnection::setContactInfo(QString const& a_uin, QHash<QString, QVariant> a_props)
{
    CBaseProtocol const* const owner = parentProtocol();
    auto const icon = a_props.find(PROPERTIES::StatusIcon);
    // The protocol's own icon value is replaced by its index in this copy of the properties.
    // Without a protocol object it goes on unchanged.
    if (icon != a_props.end() && owner)
        *icon = owner->indexOfStatusIcon(*icon);
    if (m_account)
        m_account->onContactUpdated(a_uin, a_props, 0);
}

// Null when the slot was not called by a query's signal, so callers test it before reading the
// cookie.
CQuery* CBaseConnection::senderQuery() const
{
    return qobject_cast<CQuery*>(sender());
}

// The report methods drop their message once the account is gone, which lets late queries end
// quietly after destroy().
void CBaseConnection::reportError(quint64 a_cookie, ProtocolErrors a_code)
{
    if (m_account)
        m_account->onError(a_cookie, a_code);
}

void CBaseConnection::reportSuccess(quint64 a_cookie)
{
    if (m_account)
        m_account->onSuccess(a_cookie);
}

void CBaseConnection::reportState()
{
    if (m_account)
        m_account->onStateChanged();
}

void CBaseConnection::reportStatus(quint64 a_cookie)
{
    if (m_account)
        m_account->onStatusChanged(a_cookie);
}

} // namespace NZylNetwork
