/*
 * Turns the account's calls into queries and routes their outcome back under the caller's cookie.
 * Typically an operation builds its query with a create...Request() factory inside guarded(), and
 * runQuery() gives it the cookie, connects a success and a failure slot and launches it. Status
 * changes go through runStatusQuery() first, which remembers the target of each pending query
 * until endStatusQuery() removes it. The account pointer becomes null in destroy() and
 * detachQueries(), so uin() and password() check it before use.
 */
#include <zyl/network/baseconnection.h>

#include "guarded.h"
#include <zyl/network/baseprotocol.h>
#include <zyl/network/baserequest.h>
#include <zyl/network/check.h>
#include <zyl/network/messagesendquery.h>
#include <zyl/network/query.h>
#include <zyl/protocol/iaccountinternal.h>

namespace NZylNetwork {

using namespace NErrors;

CBaseConnection::CBaseConnection(IAccountInternal* a_account, CBaseProtocol* a_protocol)
    : QObject(a_protocol)
    , m_account(a_account)
{
}

CBaseConnection::~CBaseConnection()
{
    // QObject's destructor deletes the children only after the members of this class are gone, so
    // their signals to this object are cut first.
    detachQueries();
}

void CBaseConnection::destroy()
{
    // deleteLater() waits for the event loop, so the account is dropped at once: until the
    // deletion, uin() and password() return empty strings and parentAccount() returns null.
    m_account = nullptr;
    deleteLater();
}

void CBaseConnection::leaveToProcessEnd(std::function<void(std::shared_ptr<void const>)> const&) { }

eConnectionState CBaseConnection::state() const
{
    return m_state;
}

ContactStatus CBaseConnection::status() const
{
    return ContactStatus(m_currentStatus);
}

ContactStatus CBaseConnection::targetStatus() const
{
    return ContactStatus(m_targetStatus);
}

IProtocol* CBaseConnection::protocol() const
{
    return parentProtocol();
}

CBaseProtocol* CBaseConnection::parentProtocol() const
{
    // While a protocol's QObject destructor deletes its children, the protocol is no longer a
    // CBaseProtocol and this cast gives null. That is why mimeTypes() and saveMyAvatar() check the
    // result.
    return qobject_cast<CBaseProtocol*>(parent());
}

IAccountInternal* CBaseConnection::parentAccount() const
{
    return m_account;
}

QString CBaseConnection::uin() const
{
    return m_account ? m_account->uin() : QString();
}

QString CBaseConnection::password() const
{
    return m_account ? m_account->password() : QString();
}

void CBaseConnection::setStatus(ContactStatus a_status, quint64 a_cookie)
{
    int const wanted = a_status.value();
    int const current = m_currentStatus;
    eConnectionState const now = state();
    // Any state but these two is a transition under way. Only going offline is let through then,
    // by disconnecting; another status is rejected and leaves m_targetStatus as it was.
    if (now != csConnected && now != csDisconnected) {
        if (wanted != ContactStatus::Offline) {
            reportError(a_cookie, OperationRejected);
            return;
        }
        reportError(a_cookie, AlreadyInProgress);
        m_targetStatus = ContactStatus::Offline;
        if (!guarded([&] { disconnect(a_cookie); }))
            reportError(a_cookie, UnknownError);
        return;
    }
    // A status already in force starts no query, but its cookie is still answered, with an error.
    if (wanted == current) {
        reportError(a_cookie, UnknownError);
        return;
    }
    m_targetStatus = wanted;
    // From here on the wanted status differs from the current one. From Offline another status
    // signs on; from any other known status Offline disconnects, and the rest need a live
    // connection to send a change request.
    if (current == ContactStatus::Unknown || (current == ContactStatus::Offline && wanted == ContactStatus::Unknown)) {
        reportError(a_cookie, InvalidArguments);
    } else if (current == ContactStatus::Offline) {
        m_signOnStatusKept = ContactStatus::Unknown;
        runStatusQuery(
            guarded([this] { return connect(); }), a_cookie, wanted, SLOT(onConnected()), SLOT(onConnectFailed()));
    } else if (wanted == ContactStatus::Offline) {
        if (!guarded([&] { disconnect(a_cookie); }))
            reportError(a_cookie, UnknownError);
    } else if (now == csDisconnected) {
        reportError(a_cookie, InvalidArguments);
    } else {
        runStatusQuery(guarded([this] { return createChangeStatusRequest(); }), a_cookie, wanted,
            SLOT(onStatusChanged()), SLOT(onSetStatusFailed()));
    }
}

void CBaseConnection::addGroup(QString const& a_name, quint64 a_cookie)
{
    // The roster edits differ only in the factory that builds the query; they share one pair of
    // slots. When a factory gives no query, runQuery() answers the cookie with UnknownError.
    runQuery(guarded([&] { return createAddGroupRequest(a_name); }), a_cookie, SLOT(onRosterEditSuccess()),
        SLOT(onRosterEditError()));
}

void CBaseConnection::renameGroup(
    QVariant const& a_gid, QString const& a_name, QString const& a_oldName, quint64 a_cookie)
{
    runQuery(guarded([&] { return createRenameGroupRequest(a_gid, a_name, a_oldName); }), a_cookie,
        SLOT(onRosterEditSuccess()), SLOT(onRosterEditError()));
}

void CBaseConnection::removeGroup(QVariant const& a_gid, quint64 a_cookie)
{
    runQuery(guarded([&] { return createRemoveGroupRequest(a_gid); }), a_cookie, SLOT(onRosterEditSuccess()),
        SLOT(onRosterEditError()));
}

void CBaseConnection::addContact(
    QString const& a_uin, QVariant const& a_gid, quint64 a_cookie, QString const& a_caption)
{
    runQuery(guarded([&] { return createAddContactRequest(a_uin, a_gid, a_caption); }), a_cookie,
        SLOT(onRosterEditSuccess()), SLOT(onRosterEditError()));
}

void CBaseConnection::modifyContact(QString const& a_uin, QHash<QString, QVariant> const& a_props, quint64 a_cookie)
{
    runQuery(guarded([&] { return createModifyContactRequest(a_uin, a_props); }), a_cookie, SLOT(onRosterEditSuccess()),
        SLOT(onRosterEditError()));
}

void CBaseConnection::moveContact(
    QString const& a_uin, QVariant const& a_toGid, QVariant const& a_fromGid, quint64 a_cookie)
{
    runQuery(guarded([&] { return createMoveContactRequest(a_uin, a_toGid, a_fromGid); }), a_cookie,
        SLOT(onRosterEditSuccess()), SLOT(onRosterEditError()));
}

void CBaseConnection::removeContact(QString const& a_uin, QVariant const& a_gid, quint64 a_cookie)
{
    runQuery(guarded([&] { return createRemoveContactRequest(a_uin, a_gid); }), a_cookie, SLOT(onRosterEditSuccess()),
        SLOT(onRosterEditError()));
}

QHash<QString, QByteArray> CBaseConnection::mimeTypes() const
{
    CBaseProtocol const* const owner = parentProtocol();
    return owner ? owner->mimeTypes() : QHash<QString, QByteArray>();
}

void CBaseConnection::requestContactList() { }

void CBaseConnection::searchContact(
    QHash<QString, QVariant> const& a_criteria, quint16 a_page, quint64 a_cookie, bool a_addGiven)
{
    if (state() != csConnected) {
        reportError(a_cookie, NotConnected);
        return;
    }
    QString const uin = a_criteria.value(PROPERTIES::Uin).toString();
    // An empty uin passes, because the criteria may name the person in another way.
    if (!uin.isEmpty() && !isValidUin(uin)) {
        reportError(a_cookie, NotSupported);
        return;
    }
    quint64 cookie = a_cookie;
    // The given uin counts as found at once, and the search still runs for more. Its cookie is
    // answered here, so the query gets 0 in its place: with cookie 7, success is reported for 7
    // and the search runs under 0, so that 7 is not answered a second time.
    if (a_addGiven && !uin.isEmpty()) {
        onContactFound(a_criteria);
        reportSuccess(cookie);
        cookie = 0;
    }
    runQuery(guarded([&] { return createSearchRequest(a_criteria, a_page); }), cookie, SLOT(onSearchComplete()),
        SLOT(onSearchError()));
}

void CBaseConnection::requestContactInfo(QString const& a_uin, quint64 a_cookie)
{
    // With a_addGiven false the uin is not reported as found by itself, so the cookie waits for
    // the outcome of the search.
    searchContact({ { PROPERTIES::Uin, a_uin } }, 0, a_cookie, false);
}

quint64 CBaseConnection::sendMessage(QString const& a_uin, QHash<QString, QVariant> const& a_record, quint64 a_cookie)
{
    CMessageSendQuery* const query = guarded([&] { return createSendMessageRequest(a_uin, a_record); });
    // The id is read before the launch, so that nothing here touches the query once it runs. A
    // result of 0 also stands for a query that could not be made.
    quint64 const id = query ? query->msgId() : 0;
    runQuery(query, a_cookie, SLOT(onMessageSended()), SLOT(onMessageFailed()));
    return id;
}

void CBaseConnection::requestOfflineMessages()
{
    reportError(0, NoImplement);
}

QVariant CBaseConnection::saveMyAvatar(QByteArray const& a_image, quint64 a_cookie)
{
    CBaseProtocol const* const owner = parentProtocol();
    // The hash comes from the image alone and is returned whether or not the upload succeeds; the
    // outcome of the upload is reported separately. Without a protocol it is an invalid QVariant.
    QVariant const hash = owner ? owner->avatarHash(a_image) : QVariant();
    runQuery(guarded([&] { return createUploadAvatarRequest(a_image); }), a_cookie, SLOT(onQueryComplete()),
        SLOT(onQueryFailed()));
    return hash;
}

void CBaseConnection::requestAvatar(QString const& a_uin, quint64 a_cookie)
{
    runQuery(
        guarded([&] { return createAvatarRequest(a_uin); }), a_cookie, SLOT(onQueryComplete()), SLOT(onQueryFailed()));
}

void CBaseConnection::changeXStatus(quint64 a_cookie)
{
    runQuery(guarded([this] { return createChangeExStatusRequest(); }), a_cookie, SLOT(onQueryComplete()),
        SLOT(onQueryFailed()));
}

void CBaseConnection::requestZylAuthCookie(QString const&)
{
    reportError(0, NoImplement);
}

void CBaseConnection::sendFiles(QString const& a_uin, QStringList const& a_files)
{
    CBaseRequest* const offer = guarded([&] { return createSendFilesRequest(a_uin, a_files); });
    ZYL_NETWORK_CHECK(offer);
    // An offer is a request rather than a query, so it bypasses runQuery() and has no cookie. It
    // is accepted on the spot, and released here when guarded() reports that accept() failed.
    if (offer && !guarded([offer] { offer->accept(QString()); }))
        offer->release();
}

void CBaseConnection::saveMyInfo(QHash<QString, QVariant> const& a_info, quint64 a_cookie)
{
    runQuery(guarded([&] { return createSetInfoRequest(a_info); }), a_cookie, SLOT(onQueryComplete()),
        SLOT(onQueryFailed()));
}

void CBaseConnection::detachQueries()
{
    m_account = nullptr;
    // Only connections from direct children to this object are cut. The children stay alive, and
    // their signals to other receivers stay connected.
    for (QObject* child : children())
        QObject::disconnect(child, nullptr, this, nullptr);
}

void CBaseConnection::runStatusQuery(
    CQuery* a_query, quint64 a_cookie, int a_target, char const* a_onComplete, char const* a_onFailed)
{
    // Recorded before the launch, so that a query that ends during it is already in the list. A
    // null query is left out and goes on to runQuery(), which reports it.
    if (a_query)
        m_pendingStatuses.append({ a_query, a_target });
    runQuery(a_query, a_cookie, a_onComplete, a_onFailed);
}

// Returns the target the ended query was started for and sets m_targetStatus to that of the newest
// query still pending. With A pending for 5 and B for 6, the end of A returns 5 and leaves 6 as
// the target; the end of B returns 6 and leaves Unknown. A query that is not in the list gets
// m_targetStatus as it stood.
int CBaseConnection::endStatusQuery(CQuery const* a_query)
{
    int target = m_targetStatus;
    for (auto pending = m_pendingStatuses.begin(); pending != m_pendingStatuses.end();) {
        bool const ends = pending->query == a_query;
        if (ends)
            target = pending->target;
        // Entries whose query is null go as well, or they would hold m_targetStatus at a status
        // that no query is working towards. erase() already returns the next entry, so the
        // iterator advances only when nothing was erased.
        if (ends || !pending->query)
            pending = m_pendingStatuses.erase(pending);
        else
            ++pending;
    }
    m_targetStatus = m_pendingStatuses.isEmpty() ? int(ContactStatus::Unknown) : m_pendingStatuses.last().target;
    return target;
}

void CBaseConnection::runQuery(CQuery* a_query, quint64 a_cookie, char const* a_onComplete, char const* a_onFailed)
{
    if (!a_query) {
        // Cookie 0 answers nobody: a failure under it would reach the user
        // as a connection error.
        if (a_cookie != 0)
            reportError(a_cookie, UnknownError);
        return;
    }
    // The cookie and both slots have to be in place before launch(), or an outcome reached during
    // the launch would be lost. SLOT() yields text that Qt matches at run time, so a renamed slot
    // still compiles and only fails to connect here.
    a_query->setActionCookie(a_cookie);
    ZYL_NETWORK_CHECK(a_query->addCallback(this, a_onComplete));
    ZYL_NETWORK_CHECK(a_query->addErrback(this, a_onFailed));
    a_query->launch();
}

} // namespace NZylNetwork
