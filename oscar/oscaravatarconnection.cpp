/*
 * Sends icon requests over a connection of their own, one at a time. Requests wait in m_queue
 * until ready() clears m_busy; processNext then starts one, and its reply or failure frees the
 * connection for the next. Once close() has set m_closing nothing more is sent, and the object
 * deletes itself later.
 */
#include "oscaravatarconnection.h"

#include "requests/avatarrequest.h"
#include <zyl/network/check.h>
#include <zyl/protocol/iaccountinternal.h>

namespace NZylNetwork::NOscar {

COscarAvatarConnection::COscarAvatarConnection(IAccountInternal* a_account, CBaseProtocol* a_protocol)
    : COscarConnection(a_account, a_protocol)
{
}

// The requests still held fail as they go with their parent: the session
// that asked for them reports each.
COscarAvatarConnection::~COscarAvatarConnection()
{
    detachQueries();
}

CAvatarRequest* COscarAvatarConnection::requestAvatar(QString const& a_uin)
{
    auto* const request = new CAvatarRequest(this);
    request->setUin(a_uin);
    queue(request, false);
    return request;
}

CUploadAvatarRequest* COscarAvatarConnection::uploadAvatar(QByteArray const& a_data)
{
    auto* const request = new CUploadAvatarRequest(this);
    request->setImageData(a_data);
    request->setUin(uin());
    queue(request, true);
    return request;
}

void COscarAvatarConnection::queue(CAvatarRequest* a_request, bool a_first)
{
    ZYL_NETWORK_CHECK(QObject::connect(a_request, SIGNAL(ready()), this, SLOT(processNext())));
    ZYL_NETWORK_CHECK(a_request->addCallback(this, SLOT(onAvatarReceived())));
    // The callbacks find their request through sender(), so they must be run by its signals.
    ZYL_NETWORK_CHECK(a_request->addErrback(this, SLOT(onError())));
    // One that fails while it waits leaves the queue at once.
    QObject::connect(a_request, &CQuery::failed, this, [this, a_request] { m_queue.removeOne(a_request); });
    if (a_first)
        m_queue.prepend(a_request);
    else
        m_queue.append(a_request);
}

void COscarAvatarConnection::processNext()
{
    // m_busy starts out true, which holds requests back until ready() has run.
    if (m_busy || m_closing)
        return;
    for (CAvatarRequest* const request : m_queue) {
        // A request not ready yet is passed over and keeps its place, so a later one may go before
        // it.
        if (request->isReady()) {
            m_busy = true;
            // Set before the start, so that onError recognises a request that fails while being
            // sent.
            m_current = request;
            m_queue.removeOne(request);
            try {
                request->_start();
            } catch (CProtocolException const&) {
                ZYL_NETWORK_CHECK(!"an icon request could not be sent");
                request->failWith(NErrors::UnknownError);
            }
            // The list was changed inside its own loop, so the loop must not go on.
            return;
        }
    }
}

void COscarAvatarConnection::ready()
{
    // Adopts the socket before anything is sent; it finds the socket through sender(), so this
    // slot has to be run by the open request's signal.
    onReady();
    m_busy = false;
    processNext();
}

void COscarAvatarConnection::onRequestServiceFailed()
{
    close();
}

void COscarAvatarConnection::onAvatarReceived()
{
    auto const* const request = qobject_cast<CAvatarRequest*>(sender());
    if (!request || request != m_current)
        return;
    IAccountInternal* const account = parentAccount();
    if (account && !request->uin().isEmpty())
        account->onContactUpdated(request->uin(), { { PROPERTIES::Icon, request->imageData() } }, 0);
    m_current = nullptr;
    m_busy = false;
    processNext();
}

// A request that fails while it waits does not free the connection.
void COscarAvatarConnection::onError()
{
    if (sender() != m_current)
        return;
    m_current = nullptr;
    m_busy = false;
    processNext();
}

void COscarAvatarConnection::onConnectionStateChanged()
{
    if (socket() && sender() == socket())
        close();
}

void COscarAvatarConnection::close()
{
    if (m_closing)
        return;
    // Set first, because failing the requests below runs onError, which would otherwise start the
    // next one.
    m_closing = true;
    // Goes through the children and not m_queue, as the request on the wire has left the queue.
    for (CAvatarRequest* const request : findChildren<CAvatarRequest*>(QString(), Qt::FindDirectChildrenOnly))
        request->failWith(NErrors::UnknownError);
    m_queue.clear();
    // Deferred, as this can run inside a signal of the socket, a child of this object.
    deleteLater();
}

} // namespace NZylNetwork::NOscar
