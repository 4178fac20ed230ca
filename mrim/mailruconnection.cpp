/*
 * Runs one account's session over a socket, from sign-on to its end. connect() builds the login
 * and makes it the default handler; when it succeeds, onSocketConnected puts a CMrimDefaultHandler
 * in its place. Packets go from the socket through takeWaitingPackets to processPacket, and stay
 * in the socket while m_listIntake holds an unfinished list. The timer m_listTurn drives both the
 * list's slices and the packets behind it. Roster edits wait in m_heldEdits until m_listIn is set.
 * The end of the socket goes through endSocket, which clears this shared state before the account
 * is told.
 */
#include "mailruconnection.h"

#include "mailrucontactlist.h"
#include "mrimendpoints.h"
#include "mrimlistintake.h"
#include "mrimpacketheader.h"
#include "mrimproperties.h"
#include "mrimsocket.h"
#include "mrimstatus.h"
#include "requests/authqueries.h"
#include "requests/avatarrequest.h"
#include "requests/heldlistedit.h"
#include "requests/loginrequest.h"
#include "requests/mrimdefaulthandler.h"
#include "requests/mrimsendsimplemessagerequest.h"
#include "requests/pingquery.h"
#include "requests/rostereditquery.h"
#include "requests/searchrequest.h"
#include "requests/serverrequestconnection.h"
#include "requests/setstatusrequest.h"
#include <zyl/network/baseprotocol.h>
#include <zyl/network/check.h>
#include <zyl/network/queryerror.h>
#include <zyl/network/timescale.h>
#include <zyl/protocol/iaccountinternal.h>

#include <QTimerEvent>

#include <functional>
#include <utility>

namespace NZylNetwork::NMailRu {

using namespace NErrors;

namespace {

// Stands in for a group number when a contact is looked up by its uin alone, as
// createModifyContactRequest does.
constexpr unsigned int kAnyGroup = 0xFFFFFFFF;

} // namespace

CMailRuConnection::CMailRuConnection(IAccountInternal* a_account, CBaseProtocol* a_protocol)
    : CBaseConnection(a_account, a_protocol)
{
    // Single-shot with interval 0 fires once, when the event loop next runs, so each turn that
    // leaves work behind has to start the timer again.
    m_listTurn.setSingleShot(true);
    m_listTurn.setInterval(0);
    QObject::connect(&m_listTurn, &QTimer::timeout, this, &CMailRuConnection::onListTurn);
}

// Defined here, where CMrimListIntake is a complete type, as destroying the unique_ptr to it
// requires. The body runs before the members are destroyed, so a query that unregisters itself
// while being detached still finds the table.
CMailRuConnection::~CMailRuConnection()
{
    detachQueries();
}

bool CMailRuConnection::isValidUin(QString const& a_uin) const
{
    // Without a protocol, no uin is valid.
    CBaseProtocol const* const owner = parentProtocol();
    return owner && owner->isSupportedAccountUin(a_uin);
}

void CMailRuConnection::requestAutorization(QString const& a_uin, QString const& a_reason)
{
    (new CAuthRequest(this, uin(), a_uin, a_reason))->launch();
}

void CMailRuConnection::useSocket(CMrimSocket* a_socket)
{
    m_socket = a_socket;
    m_socket->setParent(this);
    // These connections are made by name and can fail only at run time, hence the check around
    // each.
    ZYL_NETWORK_CHECK(QObject::connect(m_socket, SIGNAL(newPacket()), this, SLOT(onNewPacket())));
    ZYL_NETWORK_CHECK(QObject::connect(m_socket, SIGNAL(stateChanged()), this, SLOT(onConnectionStateChanged())));
    ZYL_NETWORK_CHECK(QObject::connect(m_socket, SIGNAL(sendPing()), this, SLOT(sendPing())));
}

CMrimSocket* CMailRuConnection::socket() const
{
    return m_socket;
}

void CMailRuConnection::setDefaultHandler(CMrimQuery* a_handler)
{
    // Held through a QPointer: a handler that has been deleted reads as null, and the packets
    // meant for it are dropped. The handler replaced here is not closed.
    m_defaultHandler = a_handler;
}

CMailRuContactList* CMailRuConnection::contactList() const
{
    return m_contactList;
}

quint32 CMailRuConnection::nextGroupId() const
{
    return m_contactList ? m_contactList->nextGroupId() : 0xFFFFFFFF;
}

quint32 CMailRuConnection::nextSequenceNum()
{
    return ++m_sequence;
}

quint64 CMailRuConnection::nextMessageCookie()
{
    return ++m_messageCookie;
}

void CMailRuConnection::registerRequest(quint32 a_sequence, CMrimQuery* a_query)
{
    // value() gives null both for a free number and for one whose query has been deleted, so a
    // dead entry does not throw and insert() replaces it.
    if (m_requests.value(a_sequence))
        throw CInvalidImplementationException();
    m_requests.insert(a_sequence, a_query);
}

void CMailRuConnection::unregisterRequest(quint32 a_sequence)
{
    // Removing a number that is not in the table does nothing, so a query may still unregister
    // after failWaitingQueries has emptied it.
    m_requests.remove(a_sequence);
}

void CMailRuConnection::processPacket(XPacket<CMailRuParser>* a_packet)
{
    auto const header = a_packet->value<mrim_packet_header_t>(kMrimHeaderValue);
    // The entry stays after a reply, so a query can get several packets under one number until it
    // unregisters. A query deleted in the meantime reads as null, and its late reply goes to the
    // default handler.
    if (CMrimQuery* const waiting = m_requests.value(header.seq))
        waiting->onResponse(a_packet);
    else if (m_defaultHandler)
        m_defaultHandler->onResponse(a_packet);
}

void CMailRuConnection::onNewPacket()
{
    // The sender test ignores a late signal from a socket that is no longer the session's.
    if (m_socket && sender() == m_socket)
        takeWaitingPackets(1);
}

void CMailRuConnection::takeWaitingPackets(int a_count)
{
    // The conditions are read afresh each round, because handling a packet may end the socket or
    // begin a list. With three packets waiting and a_count 1, the first is handled; then taken
    // equals 1 with packets left, so the timer starts and onListTurn takes up to 500 in the next
    // turn.
    for (int taken = 0; m_socket && !m_listIntake && m_socket->hasPackets(); ++taken) {
        if (taken == a_count) {
            m_listTurn.start();
            return;
        }
        // The packet is destroyed at the end of the round, so a handler must copy whatever it
        // wants to keep.
        std::unique_ptr<XPacket<CMailRuParser>> const packet = m_socket->takePacket();
        try {
            processPacket(packet.get());
        } catch (CProtocolException const&) {
            // A string literal is never null, so the condition is always false and carries its
            // text into the check. Exceptions not derived from CProtocolException pass through.
            ZYL_NETWORK_CHECK(!"a received MRIM packet could not be handled");
        }
    }
}

void CMailRuConnection::takeList(MrimContactListBody a_body)
{
    // Without a mirror there is nowhere to put the records, and the body is dropped.
    if (!m_contactList)
        return;
    // Only a packet handed on past the socket can bring a list while one is
    // being taken: the earlier one goes in whole first.
    while (m_listIntake)
        takeListSlice();
    // The first slice is taken at once and the rest from the timer: 1,200 records go in as 500
    // here, then 500 and 200 in two later turns.
    m_listIntake = std::make_unique<CMrimListIntake>(*this, *m_contactList, std::move(a_body));
    takeListSlice();
}

void CMailRuConnection::onListTurn()
{
    // An unfinished list goes first; packets get their turn only when no intake is left.
    if (m_listIntake)
        takeListSlice();
    else
        takeWaitingPackets(kListRecordsPerTurn);
}

void CMailRuConnection::takeListSlice()
{
    switch (m_listIntake->takeSlice(kListRecordsPerTurn)) {
    case CMrimListIntake::Step::More:
        m_listTurn.start();
        break;
    case CMrimListIntake::Step::Done:
        // Cleared before the waiting packets get their turn, since takeWaitingPackets takes
        // nothing while an intake is set.
        m_listIntake.reset();
        onListArrived();
        // Starts on the packets that waited behind the list; without this they would lie in the
        // socket until another one arrived.
        m_listTurn.start();
        break;
    case CMrimListIntake::Step::Fault:
        // No further turn is started and m_listIn is not set here, so edits held for this list
        // stay held until endSocket fails them.
        m_listIntake.reset();
        if (m_socket)
            m_socket->endOnFault();
        break;
    }
}

void CMailRuConnection::dropList()
{
    // The timer is stopped as well, so that no turn already due runs for a session that is over or
    // being set up anew.
    m_listIntake.reset();
    m_listTurn.stop();
}

void CMailRuConnection::onConnectionStateChanged()
{
    // Only the end of the current socket matters here; its other state changes are ignored.
    if (!m_socket || sender() != m_socket || m_socket->state() != QAbstractSocket::UnconnectedState)
        return;
    if (m_login && !m_login->hasEnded()) {
        // The sign-on ends with its socket; its failure is the one report,
        // and onLoginFailed forgets the socket.
        m_login->failWith(NetworkError);
        return;
    }
    // When onLoginFailed aborts a socket that is still open, the end comes through here with
    // m_quietClose set, and a_report is false.
    endSocket(!m_quietClose);
}

bool CMailRuConnection::serverSaidGoodbye() const
{
    // While the login is still the default handler the cast gives null, and the answer is false.
    auto const* const handler = qobject_cast<CMrimDefaultHandler const*>(m_defaultHandler.data());
    return handler && handler->loggedOut();
}

void CMailRuConnection::endSocket(bool a_report)
{
    // Worked out first, because the steps below close the handler, drop the socket and clear the
    // cookie that these tests read. The handler's own error wins over a socket fault. After
    // disconnect(7) with neither of them, the cookie rules out ConnectionLost and the end is
    // reported as NoError.
    ProtocolErrors error = NoError;
    if (m_defaultHandler && m_defaultHandler->hasErrors())
        error = m_defaultHandler->lastError();
    else if (m_socket && m_socket->endedByFault())
        error = NetworkError;
    else if (m_pendingDisconnect == 0 && state() == csConnected && !serverSaidGoodbye())
        // Nobody asked for this end.
        error = ConnectionLost;
    failWaitingQueries();
    dropList();
    m_listIn = false;
    // The member is emptied before the walk, so an edit held in answer to one of these failures
    // cannot change the list being walked.
    for (QPointer<CHeldListEdit> const& edit : std::exchange(m_heldEdits, {})) {
        if (edit)
            edit->failWith(NotConnected);
    }
    quint64 const cookie = m_pendingDisconnect;
    m_pendingDisconnect = 0;
    if (m_defaultHandler)
        m_defaultHandler->close();
    m_defaultHandler = nullptr;
    if (m_socket) {
        // The signals are cut first, so the ended socket can no longer call in. It is deleted
        // later because this may be running inside one of its own signals.
        QObject::disconnect(m_socket, nullptr, this, nullptr);
        m_socket->deleteLater();
    }
    m_socket = nullptr;
    m_quietClose = false;
    // Comes last, so that a listener which signs on again at once finds no socket, no pending
    // cookie and no handler left over.
    if (a_report)
        setState(csDisconnected, cookie, error);
}

void CMailRuConnection::failWaitingQueries()
{
    // A copy is walked and the table emptied first, since a failing query may unregister itself or
    // cause a new one to register. The QPointers skip queries deleted by an earlier failure in the
    // same walk.
    QList<QPointer<CMrimQuery>> const waiting = m_requests.values();
    m_requests.clear();
    for (QPointer<CMrimQuery> const& query : waiting) {
        if (query)
            query->failWith(NetworkError);
    }
}

CQuery* CMailRuConnection::connect()
{
    m_listIn = false;
    // Has to come before the delete below: the intake was given a reference to the old list.
    dropList();
    // Each sign-on starts from an empty mirror, so pointers to items of the old list must not be
    // kept across it.
    delete m_contactList;
    m_contactList = new CMailRuContactList(this);
    QObject::connect(m_contactList, &CMailRuContactList::newItem, this, &CMailRuConnection::onNewItem);
    QObject::connect(m_contactList, &CMailRuContactList::itemModified, this, &CMailRuConnection::onItemModified);
    QObject::connect(m_contactList, &CMailRuContactList::itemRemoved, this, &CMailRuConnection::onItemRemoved);
    QObject::connect(m_contactList, &CMailRuContactList::itemMoved, this, &CMailRuConnection::onItemMoved);
    setState(csConnecting, 0, NoError);
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState)
        return failing(AlreadyInProgress);
    if (!m_socket)
        useSocket(new CMrimSocket);
    m_socket->setProxy(proxy());
    m_quietClose = false;

    // The login's started signal launches the question to the login server, and its answer calls
    // the login's onReady. Nothing is launched here; the login goes back to the caller.
    auto* const server = new CServerRequestConnection(this);
    auto* const login = new CLoginRequest(this);
    ZYL_NETWORK_CHECK(server->addCallback(login, SLOT(onReady())));
    QObject::connect(login, &CLoginRequest::started, server, &CQuery::launch);
    // A login that ends before the login server has answered takes the
    // question with it.
    QObject::connect(login, &QObject::destroyed, server, &QObject::deleteLater);
    // Until the sign-on succeeds, the login itself takes the packets that no registered query
    // claims.
    setDefaultHandler(login);
    ZYL_NETWORK_CHECK(login->addCallback(this, SLOT(onSocketConnected())));
    ZYL_NETWORK_CHECK(login->addErrback(this, SLOT(onLoginFailed())));
    // The own picture, after every sign-on.
    auto* const avatar = new CAvatarRequest(this, uin(), avatarHost());
    ZYL_NETWORK_CHECK(login->addNextQuery(avatar));
    ZYL_NETWORK_CHECK(avatar->addCallback(this, SLOT(onMrimAvatarReceived())));
    m_login = login;
    return login;
}

void CMailRuConnection::onSocketConnected()
{
    // Replaces the login as default handler. From here on serverSaidGoodbye can answer true.
    setDefaultHandler(new CMrimDefaultHandler(this));
}

void CMailRuConnection::onLoginFailed()
{
    // Set before abort(), because the socket may report its end from within that call.
    m_quietClose = true;
    if (!m_socket)
        return;
    // A socket that is already closed will report no further change, so it is forgotten directly.
    // An open one is aborted, and its state change leads to endSocket.
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        endSocket(false);
    else
        m_socket->abort();
}

void CMailRuConnection::sendPing()
{
    if (m_socket)
        (new CPingQuery(this))->launch();
}

void CMailRuConnection::disconnect(quint64 a_cookie)
{
    IAccountInternal* const account = parentAccount();
    // Zero means that no disconnect is under way. A second request is refused under its own
    // cookie, and the first one goes on.
    if (m_pendingDisconnect != 0) {
        if (account)
            account->onError(a_cookie, AlreadyInProgress);
    } else if (m_socket) {
        // endSocket passes this cookie on with the new state. The socket is the context of the
        // queued call, so the call is dropped if the socket is deleted first.
        m_pendingDisconnect = a_cookie;
        // From the event loop, so that the call answers before the socket
        // reports its end, however fast that comes.
        QMetaObject::invokeMethod(
            m_socket, [socket = m_socket] { socket->close(); }, Qt::QueuedConnection);
    } else if (account) {
        account->onError(a_cookie, NotConnected);
    }
}

QString CMailRuConnection::extendedStatusId() const
{
    IAccountInternal const* const account = parentAccount();
    CBaseProtocol const* const owner = parentProtocol();
    // An account or protocol that is absent counts as no icon chosen.
    return account && owner ? owner->statusIconFromIndex(account->xStatusIcon()).toString() : QString();
}

quint32 CMailRuConnection::targetStatus() const
{
    return encodeStatus(CBaseConnection::targetStatus(), extendedStatusId());
}

CQuery* CMailRuConnection::createChangeStatusRequest()
{
    QString id = extendedStatusId();
    quint32 const word = targetStatus();
    // Several statuses share the extended word, so the id has to tell which one is meant. For a
    // target of Away, the id of the chosen icon gives way to kAwayId; a status without a case
    // keeps the chosen id.
    if (word == kStatusExtended) {
        switch (CBaseConnection::targetStatus().value()) {
        case ContactStatus::Invisible: {
            // The icon table gives no number to this index: an empty id.
            CBaseProtocol const* const owner = parentProtocol();
            id = owner ? owner->statusIconFromIndex(kInvisibleIconIndex).toString() : QString();
            break;
        }
        case ContactStatus::NotAvailable:
        case ContactStatus::DoNotDisturb:
            id = QString::fromLatin1(kDoNotDisturbId);
            break;
        case ContactStatus::Occupied:
        case ContactStatus::Away:
            id = QString::fromLatin1(kAwayId);
            break;
        case ContactStatus::FreeForChat:
            id = QString::fromLatin1(kFreeForChatId);
            break;
        default:
            break;
        }
    }
    return statusRequest(word, id);
}

CQuery* CMailRuConnection::createChangeExStatusRequest()
{
    QString const id = extendedStatusId();
    // Built on the status the account has now, not on the one it is going to, unlike
    // createChangeStatusRequest.
    return statusRequest(encodeStatus(status(), id), id);
}

CQuery* CMailRuConnection::statusRequest(quint32 a_word, QString const& a_id)
{
    IAccountInternal const* const account = parentAccount();
    auto* const request = new CSetStatusRequest(this);
    request->setTargetStatus(a_word);
    // Without an account, the title and text are sent empty.
    request->setExtendedStatus(
        a_id, account ? account->xStatusHeader() : QString(), account ? account->xStatusText() : QString());
    return request;
}

void CMailRuConnection::setContactStatus(
    QString const& a_uin, quint32 a_word, QString const& a_id, QString const& a_title, QString const& a_description)
{
    ContactStatus status = decodeStatus(a_word);
    CBaseConnection::setContactStatus(a_uin, status);
    QString id = a_id;
    // Two ids stand for statuses of their own. With kFreeForChatId the base class first hears the
    // decoded status, then FreeForChat, and the icon property is set empty. Any other id leaves
    // the status as decoded and is kept as the icon.
    if (id == QLatin1String(kDoNotDisturbId)) {
        status = ContactStatus::DoNotDisturb;
        id.clear();
    } else if (id == QLatin1String(kFreeForChatId)) {
        status = ContactStatus::FreeForChat;
        id.clear();
    }
    CBaseConnection::setContactStatus(a_uin, status);
    setContactInfo(a_uin,
        { { PROPERTIES::StatusIcon, id }, { PROPERTIES::StatusTextHeader, a_title },
            { PROPERTIES::StatusText, a_description } });
}

// a_make is copied into the held edit, which outlives this call. The held edit's function calls
// listEdit again, so the connection is tested afresh: an edit asked for while signed on can still
// end in NotConnected.
CQuery* CMailRuConnection::listEdit(std::function<CQuery*(CMailRuContactList const&)> const& a_make)
{
    if (!m_socket || state() != csConnected || !m_contactList)
        return failing(NotConnected);
    if (m_listIn)
        return a_make(*m_contactList);
    // Signed on, but the server's list is still on its way.
    auto* const held = new CHeldListEdit(this, [this, a_make] { return listEdit(a_make); });
    m_heldEdits << held;
    return held;
}

void CMailRuConnection::onListArrived()
{
    // Set before the edits are released, or listEdit would hold them again.
    m_listIn = true;
    // Taken out whole, so that edits made during the walk do not alter it; one whose query has
    // been deleted reads as null and is skipped.
    QList<QPointer<CHeldListEdit>> const held = std::exchange(m_heldEdits, {});
    for (QPointer<CHeldListEdit> const& edit : held) {
        if (edit)
            edit->release();
    }
    contactsLoaded();
}

// a_choose runs before this returns, so the callers' inner lambdas may capture by reference. It
// runs only when a_found is true, which lets them dereference the item they looked up.
CQuery* CMailRuConnection::rosterEdit(bool a_found, std::function<void(CRosterEditQuery&)> const& a_choose)
{
    if (!a_found)
        return failing(NotFound);
    auto* const query = new CRosterEditQuery(this);
    a_choose(*query);
    return query;
}

CQuery* CMailRuConnection::createAddGroupRequest(QString const& a_name)
{
    // The outer lambda captures by value, as the edit may be made long after this call has
    // returned; the other edits below do the same.
    return listEdit([this, a_name](CMailRuContactList const&) {
        return rosterEdit(true, [&](CRosterEditQuery& a_query) { a_query.addGroup(a_name); });
    });
}

CQuery* CMailRuConnection::createRenameGroupRequest(QVariant const& a_gid, QString const& a_name, QString const&)
{
    return listEdit([this, a_gid, a_name](CMailRuContactList const& a_list) {
        // Looked up when the edit is made rather than when it is asked for, so a held edit sees
        // the list that has arrived.
        MrimContactListItem const* const group = a_list.findGroupItem(a_gid.toUInt());
        return rosterEdit(group, [&](CRosterEditQuery& a_query) { a_query.renameGroup(*group, a_name); });
    });
}

CQuery* CMailRuConnection::createRemoveGroupRequest(QVariant const& a_gid)
{
    return listEdit([this, a_gid](CMailRuContactList const& a_list) {
        MrimContactListItem const* const group = a_list.findGroupItem(a_gid.toUInt());
        return rosterEdit(group, [&](CRosterEditQuery& a_query) { a_query.removeGroup(*group); });
    });
}

CQuery* CMailRuConnection::createAddContactRequest(
    QString const& a_uin, QVariant const& a_gid, QString const& a_caption)
{
    return listEdit([this, a_uin, a_gid, a_caption](CMailRuContactList const& a_list) {
        MrimContactListItem const* const group = a_list.findGroupItem(a_gid.toUInt());
        // Only the same uin in the same group counts as a duplicate. A missing group skips this
        // test and ends as NotFound in rosterEdit.
        if (group && a_list.findContactItem(a_uin, group->id))
            return failing(AlreadyExists);
        return rosterEdit(group, [&](CRosterEditQuery& a_query) { a_query.addContact(a_uin, group->id, a_caption); });
    });
}

CQuery* CMailRuConnection::createModifyContactRequest(QString const& a_uin, QHash<QString, QVariant> const& a_props)
{
    return listEdit([this, a_uin, a_props](CMailRuContactList const& a_list) {
        // The caller names no group, so the contact is looked up by uin alone.
        MrimContactListItem const* const contact = a_list.findContactItem(a_uin, kAnyGroup);
        return rosterEdit(contact, [&](CRosterEditQuery& a_query) { a_query.modifyContact(*contact, a_props); });
    });
}

CQuery* CMailRuConnection::createMoveContactRequest(
    QString const& a_uin, QVariant const& a_toGid, QVariant const& a_fromGid)
{
    return listEdit([this, a_uin, a_toGid, a_fromGid](CMailRuContactList const& a_list) {
        MrimContactListItem const* const contact = a_list.findContactItem(a_uin, a_fromGid.toUInt());
        bool const targetExists = a_list.findGroupItem(a_toGid.toUInt());
        // Both the contact in its old group and the target group must be in the mirror; if either
        // is absent, the answer is NotFound and no item is dereferenced.
        return rosterEdit(contact && targetExists,
            [&](CRosterEditQuery& a_query) { a_query.moveContact(*contact, a_toGid.toUInt()); });
    });
}

CQuery* CMailRuConnection::createRemoveContactRequest(QString const& a_uin, QVariant const& a_gid)
{
    return listEdit([this, a_uin, a_gid](CMailRuContactList const& a_list) {
        MrimContactListItem const* const contact = a_list.findContactItem(a_uin, a_gid.toUInt());
        return rosterEdit(contact, [&](CRosterEditQuery& a_query) { a_query.removeContact(*contact); });
    });
}

CMessageSendQuery* CMailRuConnection::createSendMessageRequest(
    QString const& a_uin, QHash<QString, QVariant> const& a_record)
{
    auto* const request = new CMrimSendSimpleMessageRequest(this);
    request->setUin(a_uin);
    request->setMessageData(a_record);
    return request;
}

CQuery* CMailRuConnection::createSearchRequest(QHash<QString, QVariant> const& a_criteria, quint16)
{
    if (!m_socket)
        return failing(NotConnected);
    auto* const request = new CSearchRequest(this);
    request->setSearchParams(a_criteria);
    return request;
}

CQuery* CMailRuConnection::createAvatarRequest(QString const& a_uin)
{
    if (!m_socket)
        return failing(NotConnected);
    auto* const request = new CAvatarRequest(this, a_uin, avatarHost());
    // The slot finds its request through sender(), so it has to be called by the request's own
    // signal.
    ZYL_NETWORK_CHECK(request->addCallback(this, SLOT(onMrimAvatarReceived())));
    return request;
}

void CMailRuConnection::onMrimAvatarReceived()
{
    // Serves the own picture fetched after sign-on as well as those of contacts; the request's uin
    // tells whose it is.
    if (auto const* const request = qobject_cast<CAvatarRequest*>(sender()))
        setContactInfo(request->uin(), { { PROPERTIES::Icon, request->imageData() } });
}

QString CMailRuConnection::settingOr(char const* a_key, char const* a_fallback) const
{
    IAccountInternal const* const account = parentAccount();
    QString const value = account ? account->setting(QLatin1String(a_key)).toString() : QString();
    // A setting that is absent and one that is empty both give the fallback.
    return value.isEmpty() ? QLatin1String(a_fallback) : value;
}

QString CMailRuConnection::avatarHost() const
{
    return settingOr(kAvatarHostSetting, kAvatarHost);
}

QString CMailRuConnection::webMailUrl() const
{
    return settingOr(kWebMailUrlSetting, kWebMailUrl);
}

CQuery* CMailRuConnection::createUploadAvatarRequest(QByteArray const&)
{
    return failing(NoImplement);
}

CQuery* CMailRuConnection::createSetInfoRequest(QHash<QString, QVariant> const&)
{
    return failing(NotSupported);
}

void CMailRuConnection::authorizeContact(QString const& a_uin, bool a_grant, QString const&)
{
    // A refusal sends no packet.
    if (a_grant)
        (new CAuthorizeAcceptQuery(this, a_uin))->launch();
}

void CMailRuConnection::onContactTyping(QString const& a_uin)
{
    // Restarting comes before the notice, because it first ends a notice already on. With packets
    // at 0 s and 4 s and an unscaled interval, the account hears begun at 0, finished and begun at
    // 4, and finished at 14.
    startTimerFor(a_uin);
    onTypingNotify(a_uin, NValues::TypingBegun);
}

void CMailRuConnection::onMessageFrom(QString const& a_uin)
{
    // Ends the notice early; nothing happens when the contact was not typing.
    killTimerFor(a_uin);
}

void CMailRuConnection::timerEvent(QTimerEvent* a_event)
{
    for (auto timer = m_typingTimers.begin(); timer != m_typingTimers.end(); ++timer) {
        if (timer.value() == a_event->timerId()) {
            // Copied because killTimerFor erases the entry that holds the key. The iterator is
            // invalid after that as well, hence the return straight away.
            QString const uin = timer.key();
            killTimerFor(uin);
            return;
        }
    }
    // Timers that are not typing notices belong to the base class.
    CBaseConnection::timerEvent(a_event);
}

void CMailRuConnection::startTimerFor(QString const& a_uin)
{
    killTimerFor(a_uin);
    // Precise: a coarse timer may end the notice up to 5% early.
    m_typingTimers.insert(a_uin, startTimer(scaledInterval(kTypingNoticeMs), Qt::PreciseTimer));
}

void CMailRuConnection::killTimerFor(QString const& a_uin)
{
    auto const timer = m_typingTimers.find(a_uin);
    if (timer == m_typingTimers.end())
        return;
    // Reached only for a contact with a running timer, so no finished notice goes out for one that
    // was not typing.
    onTypingNotify(a_uin, NValues::TypingFinished);
    killTimer(timer.value());
    m_typingTimers.erase(timer);
}

void CMailRuConnection::onNewItem(MrimContactListItem* a_item)
{
    IAccountInternal* const account = parentAccount();
    if (!a_item || !account)
        return;
    if (a_item->type == MrimGroup) {
        account->onGroupAdded(a_item->id, { { PROPERTIES::Caption, a_item->name } }, 0);
        return;
    }
    QVariant const group = a_item->properties.value(PROPERTIES::mailRuGroupId);
    // The contact is announced before its properties are set, so the account already knows it when
    // they arrive.
    account->onContactAdded(a_item->name, group.toUInt(), {}, 0);
    setContactInfo(a_item->name, a_item->properties);
}

void CMailRuConnection::onItemModified(MrimContactListItem* a_item)
{
    IAccountInternal* const account = parentAccount();
    if (!a_item || !account)
        return;
    if (a_item->type == MrimGroup)
        account->onGroupUpdated(a_item->id, { { PROPERTIES::Caption, a_item->name } }, 0);
    else
        setContactInfo(a_item->name, a_item->properties);
}

void CMailRuConnection::onItemRemoved(MrimContactListItem* a_item)
{
    IAccountInternal* const account = parentAccount();
    if (!a_item || !account)
        return;
    if (a_item->type == MrimGroup)
        account->onGroupRemoved(a_item->id, 0);
    else
        account->onContactRemoved(a_item->name, a_item->properties.value(PROPERTIES::mailRuGroupId), 0);
}

void CMailRuConnection::onItemMoved(MrimContactListItem* a_item, quint32 a_oldGroupId)
{
    IAccountInternal* const account = parentAccount();
    if (!a_item || !account)
        return;
    // The item already carries its new group, so the old one has to come as an argument.
    account->onContactMoved(a_item->name, a_oldGroupId, a_item->properties.value(PROPERTIES::mailRuGroupId), 0);
}

CQuery* CMailRuConnection::failing(ProtocolErrors a_code)
{
    // A refusal is returned as a query that carries the error, so callers get a query object in
    // place of null.
    return new CQueryError(this, a_code);
}

} // namespace NZylNetwork::NMailRu
