/*
 * Builds the two packets that negotiate a file transfer through the server: an offer with names
 * and hosts, and an acknowledgement with a status code. In both queries the setters only store,
 * and start() checks the socket, stamps the header, appends the values and has a coder write them.
 * The offer is registered under its sequence number, the acknowledgement is not.
 */
#include "requests/mrimtransferrequest.h"

#include "filetransfercoders.h"
#include "mrimcommands.h"
#include "mrimconstants.h"
#include "mrimsocket.h"

namespace NZylNetwork::NMailRu {

CMrimTransferRequest::CMrimTransferRequest(CMailRuConnection* a_session)
    : CMrimDefaultHandler(a_session)
{
}

void CMrimTransferRequest::setUin(QString const& a_uin)
{
    m_uin = a_uin;
}

void CMrimTransferRequest::setCookie(quint32 a_cookie)
{
    m_cookie = a_cookie;
}

void CMrimTransferRequest::setTransferSize(quint32 a_size)
{
    m_transferSize = a_size;
}

void CMrimTransferRequest::setFiles(QStringList const& a_files)
{
    m_files = a_files;
}

void CMrimTransferRequest::setHosts(QStringList const& a_hosts)
{
    m_hosts = a_hosts;
}

void CMrimTransferRequest::start()
{
    CMrimSocket* const connection = socket();
    // Checked before the header is made, so a refused offer uses up no sequence number.
    if (!connection) {
        failWith(NErrors::NotConnected);
        return;
    }
    XPacket<CMailRuParser> offer;
    addMrimHeader(&offer, kMrimFileTransfer, true);
    offer.appendValue(m_uin, kMrimTransferPeerValue);
    offer.appendValue(m_cookie, kMrimTransferCookieValue);
    offer.appendValue(m_transferSize, kMrimTransferSizeValue);
    offer.appendValue(m_files, kMrimTransferFilesValue);
    offer.appendValue(m_hosts, kMrimTransferAddressesValue);
    offer.write<CFileTransferCoder>(connection);
}

CAcceptFilesRequest::CAcceptFilesRequest(CMailRuConnection* a_session)
    : CMrimQuery(a_session)
{
}

void CAcceptFilesRequest::setUin(QString const& a_uin)
{
    m_uin = a_uin;
}

void CAcceptFilesRequest::setAcceptCode(quint32 a_code)
{
    m_acceptCode = a_code;
}

void CAcceptFilesRequest::setCookie(quint32 a_cookie)
{
    m_cookie = a_cookie;
}

void CAcceptFilesRequest::start()
{
    CMrimSocket* const connection = socket();
    if (!connection) {
        failWith(NErrors::NotConnected);
        return;
    }
    XPacket<CMailRuParser> acknowledgement;
    // No reply is registered, so the query can end right after the write without leaving an entry
    // behind in the connection.
    addMrimHeader(&acknowledgement, kMrimFileTransferAck, false);
    acknowledgement.appendValue(m_acceptCode, kMrimTransferStatusValue);
    acknowledgement.appendValue(m_uin, kMrimTransferPeerValue);
    acknowledgement.appendValue(m_cookie, kMrimTransferCookieValue);
    acknowledgement.write<CAcceptFileCoder>(connection);
    // Means that the packet was written to the server connection, not that the peer has received
    // it.
    emit complete();
}

} // namespace NZylNetwork::NMailRu
