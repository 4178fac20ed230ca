/*
 * Keeps the connection's table of running file transfers and routes transfer packets to them. A
 * transfer is entered under its direction, peer address and cookie, either when our own offer is
 * prepared or when a peer's offer has been taken. A later packet with the same key goes to the
 * request found there; without a match, an offer becomes a new incoming request and an
 * acknowledgement is dropped. The completion signal of a request takes its entry out again.
 */
#include "mailruconnection.h"

#include "mrimcommands.h"
#include "mrimconstants.h"
#include "mrimpacketheader.h"
#include "requests/mrimgetfilerequest.h"
#include "requests/mrimputfilerequest.h"
#include "requests/mrimtransferrequest.h"
#include <zyl/network/check.h>
#include <zyl/network/queryerror.h>
#include <zyl/protocol/iaccountinternal.h>

namespace NZylNetwork::NMailRu {

// An incoming cookie is read from the packet and may equal one of our own counter; direction and
// peer keep two such transfers apart.
bool CMailRuConnection::TransferKey::operator==(TransferKey const& a_other) const
{
    return direction == a_other.direction && peer == a_other.peer && cookie == a_other.cookie;
}

// Covers the same three fields as operator==, so that equal keys get equal hashes.
uint qHash(CMailRuConnection::TransferKey const& a_key, uint a_seed)
{
    return ::qHash(a_key.peer, a_seed) ^ ::qHash(a_key.cookie, a_seed) ^ uint(a_key.direction);
}

quint32 CMailRuConnection::nextTransferCookie()
{
    // Unsigned, so the count wraps from 0xFFFFFFFF to 0.
    return ++m_transferCookie;
}

CBaseRequest* CMailRuConnection::createSendFilesRequest(QString const& a_uin, QStringList const& a_files)
{
    auto* const request = new CPutFileRequest(this, a_uin, a_files);
    // Connected before the account sees the request, so that a completion raised while the account
    // handles it is not missed.
    QObject::connect(request, &CBaseRequest::complete, this, &CMailRuConnection::onRequestCompleted);
    if (IAccountInternal* const account = parentAccount())
        account->onRequest(request);
    return request;
}

void CMailRuConnection::enterTransfer(CMrimFileTransferRequest* a_request)
{
    // A request entered under a key already in use replaces the earlier pointer;
    // onRequestCompleted allows for that.
    m_transfers.insert(TransferKey { a_request->type(), a_request->uin(), a_request->cookie() }, a_request);
}

CQuery* CMailRuConnection::sendFileTransferRequest(CMrimFileTransferRequest* a_request)
{
    // Checked before the entry is made, so that a failed send leaves nothing in the table.
    if (!m_socket)
        return failing(NErrors::NotConnected);
    enterTransfer(a_request);
    auto* const offer = new CMrimTransferRequest(this);
    offer->setUin(a_request->uin());
    offer->setHosts(a_request->sockets());
    offer->setFiles(a_request->files());
    // The same cookie as in the table's key: an acknowledgement that carries it back finds this
    // request.
    offer->setCookie(a_request->cookie());
    offer->setTransferSize(a_request->transferSize());
    return offer;
}

CAcceptFilesRequest* CMailRuConnection::acceptReceiveFiles(CMrimFileTransferRequest* a_request, quint32 a_code)
{
    auto* const acknowledgement = new CAcceptFilesRequest(this);
    acknowledgement->setUin(a_request->uin());
    acknowledgement->setCookie(a_request->cookie());
    acknowledgement->setAcceptCode(a_code);
    return acknowledgement;
}

void CMailRuConnection::onFileTransferRequest(XPacket<CMailRuParser>* a_packet)
{
    quint32 const cookie = a_packet->value<quint32>(kMrimTransferCookieValue);
    QString const peer = a_packet->value<QString>(kMrimTransferPeerValue);
    bool const offer = a_packet->value<mrim_packet_header_t>(kMrimHeaderValue).msg == kMrimFileTransfer;
    // A peer's offer is incoming for us, while an acknowledgement answers an offer of ours. With
    // cookie 7, the first looks for IncomingFiles and 7, the second for OutgoingFiles and 7.
    TransferKey const key { offer ? IConnectionRequest::IncomingFiles : IConnectionRequest::OutgoingFiles, peer,
        cookie };
    // An offer repeated under a known key also ends here, and no second request is made for it.
    if (CMrimFileTransferRequest* const known = m_transfers.value(key)) {
        known->onResponse(a_packet);
        return;
    }
    if (!offer) {
        qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tAn acknowledgement for no transfer of ours is dropped:"
                                      << peer << cookie;
        return;
    }
    auto* const request = new CGetFileRequest(this, a_packet);
    QString const refusal = request->refusal();
    if (!refusal.isEmpty()) {
        qCDebug(networkLog).noquote() << "[MAILRU_TRANSFER]\tAn offer from" << peer << "is refused:" << refusal;
        // Deleted directly, since it is neither connected nor entered in the table yet.
        delete request;
        return;
    }
    QObject::connect(request, &CBaseRequest::complete, this, &CMailRuConnection::onRequestCompleted);
    enterTransfer(request);
    if (IAccountInternal* const account = parentAccount())
        account->onRequest(request);
}

void CMailRuConnection::onRequestCompleted()
{
    auto const* const request = qobject_cast<CMrimFileTransferRequest*>(sender());
    if (!request)
        return;
    TransferKey const key { request->type(), request->uin(), request->cookie() };
    // If another request has taken the key since, its entry must stay.
    if (m_transfers.value(key) == request)
        m_transfers.remove(key);
}

} // namespace NZylNetwork::NMailRu
