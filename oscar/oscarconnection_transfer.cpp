// The session's file transfers: the hand-over of rendezvous packets to the
// transfer they belong to, and the table of open transfers.
#include "oscarconnection.h"

#include "filetransferrequest.h"
#include "oscarendpoints.h"
#include "samecontact.h"
#include <zyl/network/check.h>
#include <zyl/network/queryerror.h>
#include <zyl/protocol/iaccountinternal.h>

#include <QRandomGenerator>

namespace NZylNetwork::NOscar {

using namespace NErrors;

namespace {

// The rendezvous request number of a proposal.
constexpr unsigned short kTransferProposal = 1;
// The account setting that fileProxyHost() reads; kFileProxyHost stands in while it is empty.
QString const kTransferProxySetting = QStringLiteral("fileProxyHost");

} // namespace

// The request comes from the factory's outgoing function and is null when none is set. This method
// itself enters nothing in m_transfers; the overload of onFileTransfer that takes a request does
// that.
CBaseRequest* COscarConnection::createSendFilesRequest(QString const& a_uin, QStringList const& a_files)
{
    FileTransferFactory const& factory = fileTransferFactory();
    CFileTransferRequest* const request = factory.outgoing ? factory.outgoing(a_uin, this) : nullptr;
    if (request)
        request->setFiles(a_files);
    return request;
}

// The table is keyed by the request's own cookie, and insert replaces an entry with the same key,
// so the cookie must be one that no open transfer uses, as nextTransferCookie() gives.
void COscarConnection::onFileTransfer(CFileTransferRequest* a_request)
{
    ZYL_NETWORK_CHECK(QObject::connect(a_request, SIGNAL(destroyed()), this, SLOT(onRequestDestroyed())));
    m_transfers.insert(a_request->cookie(), a_request);
    if (IAccountInternal* const account = parentAccount())
        account->onRequest(a_request);
}

// The cookie decides the route: a known one leads to its open transfer, an unknown one is taken up
// only when the packet is a proposal.
void COscarConnection::onFileTransfer(OscarPacket* a_packet)
{
    quint64 const cookie = a_packet->value<quint64>(NValues::Cookie);
    auto const known = m_transfers.find(cookie);
    if (known != m_transfers.end()) {
        // The table holds guarded pointers, so a request deleted meanwhile reads null here; its
        // entry goes and the packet is dropped with it.
        CFileTransferRequest* const request = known.value();
        if (!request) {
            m_transfers.erase(known);
            return;
        }
        // A cookie is no secret: only the transfer's peer may drive it.
        if (isSameContact(a_packet->value<QString>(NValues::Uin), request->peer()))
            request->onResponse(a_packet);
        // A packet from anyone but the peer ends here too. Falling through would let a proposal
        // with a known cookie replace the open transfer's entry.
        return;
    }
    if (!a_packet->contains(NValues::RequestCode)
        || a_packet->value<unsigned short>(NValues::RequestCode) != kTransferProposal)
        return;
    QString const from = a_packet->value<QString>(NValues::Uin);
    FileTransferFactory const& factory = fileTransferFactory();
    CFileTransferRequest* const request = factory.incoming ? factory.incoming(from, this, a_packet) : nullptr;
    ZYL_NETWORK_CHECK(request);
    if (!request)
        return;
    // Asked before the request enters the table and before the account hears of it, so a refused
    // offer shows up in neither.
    QString const refusal = request->refusal();
    if (!refusal.isEmpty()) {
        qCDebug(networkLog).noquote() << "[OSCAR_TRANSFER]\tAn offer from" << from << "is refused:" << refusal;
        // The refusal cancels the rendezvous and releases the request.
        request->reject(QString());
        return;
    }
    ZYL_NETWORK_CHECK(QObject::connect(request, SIGNAL(destroyed()), this, SLOT(onRequestDestroyed())));
    m_transfers.insert(cookie, request);
    // The request handles its packet before the account is told, and is in the table before
    // either.
    request->onResponse(a_packet);
    if (IAccountInternal* const account = parentAccount())
        account->onRequest(request);
}

// The sender is half gone: its entry is the one that reads null.
void COscarConnection::onRequestDestroyed()
{
    // The whole table is searched by pointer, and any other entry that reads null is swept out as
    // well. erase() returns the next position, so only the other branch advances.
    for (auto entry = m_transfers.begin(); entry != m_transfers.end();) {
        if (!entry.value() || entry.value() == sender())
            entry = m_transfers.erase(entry);
        else
            ++entry;
    }
}

quint64 COscarConnection::nextTransferCookie() const
{
    // Starting at 0 forces at least one draw. The cookie is not reserved: it counts as taken only
    // once a request is inserted under it.
    quint64 cookie = 0;
    while (cookie == 0 || m_transfers.contains(cookie))
        cookie = QRandomGenerator::system()->generate64();
    return cookie;
}

QString COscarConnection::fileProxyHost() const
{
    IAccountInternal const* const account = parentAccount();
    QString const chosen = account ? account->setting(kTransferProxySetting).toString() : QString();
    return chosen.isEmpty() ? QString::fromLatin1(kFileProxyHost) : chosen;
}

CQuery* COscarConnection::sendTransferParams(CFileTransferRequest* a_request)
{
    return new CQueryError(a_request, NoImplement);
}

void COscarConnection::freeTransfers()
{
    // Deleting a request emits destroyed(), which runs onRequestDestroyed() on m_transfers.
    // Walking a copy, with the member already empty, keeps this loop's iterators valid.
    QHash<quint64, QPointer<CFileTransferRequest>> const open = m_transfers;
    m_transfers.clear();
    for (QPointer<CFileTransferRequest> const& request : open)
        delete request.data();
}

} // namespace NZylNetwork::NOscar
