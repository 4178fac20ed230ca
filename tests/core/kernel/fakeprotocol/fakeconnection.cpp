/*
 * Plays the network's side of a connection: operations are appended to a call log, and results go
 * back through the account's callbacks. Apart from setStatus(), the operations with a cookie go
 * through query(), which records them and lets answer() pick by script whether the ending runs
 * now, is queued or is dropped. Signing on and off is not scripted: setStatus() stores a target
 * status with its cookie, and the test later finishes the move with completeNetwork() or breaks it
 * off with failSignOn() or loseConnection(). Both ways down end in goOffline(), and state changes
 * are announced through enterState().
 */
#include "fakeconnection.h"

#include "fakeprotocol.h"
#include "fakeprotocolplugin.h"
#include "fakerequest.h"
#include <zyl/protocol/iaccountinternal.h>

#include <QCryptographicHash>

using namespace NZylNetwork::NErrors;

// The three pointers are borrowed: nothing here deletes them, so plug-in, protocol and account
// must stay valid while the connection is used.
CFakeConnection::CFakeConnection(CFakeProtocolPlugin* a_plugin, CFakeProtocol* a_protocol, IAccountInternal* a_account)
    : m_plugin(a_plugin)
    , m_protocol(a_protocol)
    , m_account(a_account)
{
}

void CFakeConnection::destroy()
{
    // Must come before the delete, so that the plug-in's list never holds a pointer to a freed
    // connection. The object has to be made with new, as newConnection() does.
    m_plugin->connectionDestroyed(this);
    delete this;
}

eConnectionState CFakeConnection::state() const
{
    return m_state;
}

ContactStatus CFakeConnection::status() const
{
    return m_status;
}

bool CFakeConnection::isValidUin(QString const& a_uin) const
{
    return m_protocol->acceptsUin(a_uin);
}

void CFakeConnection::setStatus(ContactStatus a_status, quint64 a_cookie)
{
    // Recorded ahead of the checks, so calls() also shows the requests that are rejected below.
    record(QStringLiteral("setStatus"), { a_status.value() }, a_cookie);
    // Between these two states a sign-on is running, and only a change to Offline is let through.
    bool const settled = m_state == csDisconnected || m_state == csConnected;
    if (!settled && a_status == ContactStatus::Offline) {
        // A running connect is given up; its sign-off ends this cookie.
        error(a_cookie, AlreadyInProgress);
        // Replacing the target turns the running sign-on into a sign-off: completeNetwork() now
        // takes its Offline branch and failSignOn() returns false. The state stays as it is until
        // then.
        m_target = ContactStatus::Offline;
        m_targetCookie = a_cookie;
        return;
    }
    if (!settled)
        return error(a_cookie, OperationRejected);
    // Tested before the argument check, so asking for Offline while already offline gives
    // UnknownError, not InvalidArguments.
    if (a_status == m_status)
        return error(a_cookie, UnknownError);
    // The last case arises when reportState() has set csDisconnected but left, say, an online
    // status in place; a sign-on starts only from Offline.
    if (a_status == ContactStatus::Unknown || m_status == ContactStatus::Unknown
        || (m_state == csDisconnected && m_status != ContactStatus::Offline))
        return error(a_cookie, InvalidArguments);
    if (m_state == csDisconnected) {
        // Refused before a target is stored, so the state stays csDisconnected and
        // completeNetwork() finds no sign-on to finish.
        if (m_connectRefused)
            return error(a_cookie, UnknownError);
        // Target and cookie are stored before the state is announced, so they are already in place
        // if the account calls back from onStateChanged().
        m_target = a_status;
        m_targetCookie = a_cookie;
        enterState(csConnecting);
        return;
    }
    // A sign-off from the connected state only notes its target. Status and state keep their
    // values until completeNetwork() closes the connection.
    if (a_status == ContactStatus::Offline) {
        m_target = a_status;
        m_targetCookie = a_cookie;
        return;
    }
    // Only this presence change obeys the "setStatus" script. The status is set inside the ending,
    // so a held answer leaves the old one visible until release, and a scripted error never
    // changes it.
    answer(QStringLiteral("setStatus"), a_cookie, [this, a_status, a_cookie] {
        m_status = a_status;
        m_account->onStatusChanged(a_cookie);
    });
}

IProtocol* CFakeConnection::protocol() const
{
    return m_protocol;
}

void CFakeConnection::addGroup(QString const& a_name, quint64 a_cookie)
{
    query(QStringLiteral("addGroup"), { a_name }, a_cookie, &CFakeConnection::endWithSuccess);
}

void CFakeConnection::renameGroup(
    QVariant const& a_gid, QString const& a_name, QString const& a_oldName, quint64 a_cookie)
{
    query(QStringLiteral("renameGroup"), { a_gid, a_name, a_oldName }, a_cookie, &CFakeConnection::endWithSuccess);
}

void CFakeConnection::removeGroup(QVariant const& a_gid, quint64 a_cookie)
{
    query(QStringLiteral("removeGroup"), { a_gid }, a_cookie, &CFakeConnection::endWithSuccess);
}

void CFakeConnection::addContact(
    QString const& a_uin, QVariant const& a_gid, quint64 a_cookie, QString const& a_caption)
{
    query(QStringLiteral("addContact"), { a_uin, a_gid, a_caption }, a_cookie, &CFakeConnection::endWithSuccess);
}

void CFakeConnection::modifyContact(QString const& a_uin, QHash<QString, QVariant> const& a_props, quint64 a_cookie)
{
    query(QStringLiteral("modifyContact"), { a_uin, a_props }, a_cookie, &CFakeConnection::endWithSuccess);
}

void CFakeConnection::moveContact(
    QString const& a_uin, QVariant const& a_toGid, QVariant const& a_fromGid, quint64 a_cookie)
{
    query(QStringLiteral("moveContact"), { a_uin, a_toGid, a_fromGid }, a_cookie, &CFakeConnection::endWithSuccess);
}

void CFakeConnection::removeContact(QString const& a_uin, QVariant const& a_gid, quint64 a_cookie)
{
    query(QStringLiteral("removeContact"), { a_uin, a_gid }, a_cookie, &CFakeConnection::endWithSuccess);
}

quint64 CFakeConnection::sendMessage(QString const& a_uin, QHash<QString, QVariant> const& a_record, quint64 a_cookie)
{
    // With an answer given at once, the account hears of the sent message before the caller has
    // its id. Ids count from 1 for each connection and are used up even when the script answers
    // with an error.
    query(QStringLiteral("sendMessage"), { a_uin, a_record }, a_cookie, &CFakeConnection::endWithMessageSent);
    return ++m_lastMessageId;
}

QHash<QString, QByteArray> CFakeConnection::mimeTypes() const
{
    return m_plugin->mimeTypes();
}

void CFakeConnection::requestContactList()
{
    record(QStringLiteral("requestContactList"), {});
}

void CFakeConnection::requestOfflineMessages()
{
    record(QStringLiteral("requestOfflineMessages"), {});
}

void CFakeConnection::searchContact(
    QHash<QString, QVariant> const& a_criteria, quint16 a_page, quint64 a_cookie, bool a_addGiven)
{
    query(
        QStringLiteral("searchContact"), { a_criteria, a_page, a_addGiven }, a_cookie, &CFakeConnection::endWithSearch);
}

void CFakeConnection::requestContactInfo(QString const& a_uin, quint64 a_cookie)
{
    query(QStringLiteral("requestContactInfo"), { a_uin }, a_cookie, &CFakeConnection::endWithSearch);
}

QVariant CFakeConnection::saveMyAvatar(QByteArray const& a_image, quint64 a_cookie)
{
    query(QStringLiteral("saveMyAvatar"), { a_image }, a_cookie, &CFakeConnection::endWithSuccess);
    // The avatar's id is the MD5 of the image in hex, so equal images get equal ids. It is
    // returned whatever the script answers.
    return QCryptographicHash::hash(a_image, QCryptographicHash::Md5).toHex();
}

void CFakeConnection::requestAvatar(QString const& a_uin, quint64 a_cookie)
{
    query(QStringLiteral("requestAvatar"), { a_uin }, a_cookie, &CFakeConnection::endWithSuccess);
}

void CFakeConnection::changeXStatus(quint64 a_cookie)
{
    query(QStringLiteral("changeXStatus"), {}, a_cookie, &CFakeConnection::endWithSuccess);
}

void CFakeConnection::requestAutorization(QString const& a_uin, QString const& a_text)
{
    record(QStringLiteral("requestAutorization"), { a_uin, a_text });
}

void CFakeConnection::requestZylAuthCookie(QString const& a_uin)
{
    record(QStringLiteral("requestZylAuthCookie"), { a_uin });
    // The call brings no cookie, so the error goes out with cookie 0, as other reports without a
    // request do.
    error(0, NoImplement);
}

void CFakeConnection::sendFiles(QString const& a_uin, QStringList const& a_files)
{
    record(QStringLiteral("sendFiles"), { a_uin, a_files });
}

void CFakeConnection::saveMyInfo(QHash<QString, QVariant> const& a_info, quint64 a_cookie)
{
    query(QStringLiteral("saveMyInfo"), { a_info }, a_cookie, &CFakeConnection::endWithSuccess);
}

IAccountInternal* CFakeConnection::account() const
{
    return m_account;
}

QList<FakeCall> CFakeConnection::calls() const
{
    return m_calls;
}

void CFakeConnection::script(QString const& a_operation, FakeAnswer const& a_answer)
{
    // A second script for the same operation replaces the first. It stays in force for later
    // calls, since answer() reads it without removing it.
    m_scripts.insert(a_operation, a_answer);
}

int CFakeConnection::heldCount() const
{
    return m_held.size();
}

bool CFakeConnection::releaseNext()
{
    if (m_held.isEmpty())
        return false;
    // The ending leaves the queue before it runs, so a callback that adds or releases answers
    // works on a list without it.
    m_held.takeFirst()();
    return true;
}

bool CFakeConnection::completeNetwork()
{
    // Copied first, because the member is cleared before the account is called with it.
    quint64 const cookie = m_targetCookie;
    if (m_target == ContactStatus::Offline) {
        m_target = ContactStatus::Unknown;
        m_targetCookie = 0;
        // The sign-off's cookie ends here with success; goOffline() then announces the status with
        // cookie 0.
        m_account->onSuccess(cookie);
        goOffline();
        return true;
    }
    if (m_state != csConnecting)
        return false;
    // The ready state is announced before the status.
    enterState(csConnected);
    // During the announcement above, status() still gives the old value; the sign-on's cookie is
    // ended only by onStatusChanged() below.
    m_status = m_target;
    m_target = ContactStatus::Unknown;
    m_targetCookie = 0;
    m_account->onStatusChanged(cookie);
    return true;
}

bool CFakeConnection::failSignOn(int a_code)
{
    // A sign-on already turned into a sign-off can no longer fail; it is left for
    // completeNetwork() to close.
    if (m_state != csConnecting || m_target == ContactStatus::Offline)
        return false;
    quint64 const cookie = m_targetCookie;
    m_target = ContactStatus::Unknown;
    m_targetCookie = 0;
    // Both login refusals reach the account as InvalidArguments, while other codes pass unchanged:
    // InvalidPassword is reported as InvalidArguments.
    bool const refusedLogin = a_code == InvalidLogin || a_code == InvalidPassword;
    error(cookie, refusedLogin ? InvalidArguments : ProtocolErrors(a_code));
    goOffline();
    return true;
}

void CFakeConnection::loseConnection(int a_code)
{
    // With the target cleared, a later completeNetwork() returns false. Held answers are kept and
    // can still be released after the drop.
    m_target = ContactStatus::Unknown;
    m_targetCookie = 0;
    if (a_code != NoError)
        error(0, ProtocolErrors(a_code));
    goOffline();
}

void CFakeConnection::reportState(int a_state)
{
    // The number is cast unchecked, and neither the status nor a stored target is touched.
    enterState(eConnectionState(a_state));
}

void CFakeConnection::setConnectRefused(bool a_refused)
{
    m_connectRefused = a_refused;
}

IConnectionRequest* CFakeConnection::offerRequest(
    IConnectionRequest::RequestType a_type, QHash<QString, QVariant> const& a_params)
{
    // The request has no parent and frees itself after its first answer. As that uses
    // deleteLater(), the pointer returned below is still valid if the account answers inside
    // onRequest().
    auto* request = new CFakeRequest(m_plugin, a_type, a_params);
    m_account->onRequest(request);
    return request;
}

void CFakeConnection::record(QString const& a_operation, QVariantList const& a_arguments, quint64 a_cookie)
{
    m_calls.append(FakeCall { a_operation, a_arguments, a_cookie });
}

void CFakeConnection::query(
    QString const& a_operation, QVariantList const& a_arguments, quint64 a_cookie, Ending a_ending)
{
    record(a_operation, a_arguments, a_cookie);
    answer(a_operation, a_cookie, [this, a_ending, a_cookie] { (this->*a_ending)(a_cookie); });
}

void CFakeConnection::answer(QString const& a_operation, quint64 a_cookie, std::function<void()> const& a_success)
{
    // An operation without a script yields a default FakeAnswer: at once, code 0. The script is
    // read when the call is made, so changing it later does not alter answers already held.
    FakeAnswer const script = m_scripts.value(a_operation);
    ProtocolErrors const code = ProtocolErrors(script.code);
    // The ending is fully chosen here, with code and cookie captured by value, because it may run
    // long after this call has returned.
    std::function<void()> const ending
        = code == NoError ? a_success : std::function<void()>([this, code, a_cookie] { error(a_cookie, code); });
    switch (script.when) {
    case FakeAnswer::AtOnce:
        ending();
        break;
    case FakeAnswer::OnRelease:
        m_held.append(ending);
        break;
    case FakeAnswer::Never:
        // The ending is dropped: the call stays in the log, but its cookie gets no answer.
        break;
    }
}

void CFakeConnection::endWithSuccess(quint64 a_cookie)
{
    m_account->onSuccess(a_cookie);
}

void CFakeConnection::endWithMessageSent(quint64 a_cookie)
{
    m_account->onMessageSended(a_cookie);
}

void CFakeConnection::endWithSearch(quint64 a_cookie)
{
    m_account->onSearchEnded(a_cookie, -1);
}

void CFakeConnection::error(quint64 a_cookie, ProtocolErrors a_code)
{
    m_account->onError(a_cookie, a_code);
}

void CFakeConnection::goOffline()
{
    // Both values are not changed together: while the account handles the status change, state()
    // still returns the earlier state.
    m_status = ContactStatus::Offline;
    m_account->onStatusChanged(0);
    enterState(csDisconnected);
}

void CFakeConnection::enterState(eConnectionState a_state)
{
    // Set before the announcement, so the account reads the new state. There is no test for an
    // unchanged state, so a repeated one is announced again.
    m_state = a_state;
    m_account->onStateChanged();
}
