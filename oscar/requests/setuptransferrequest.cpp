/*
 * Negotiates a file transfer by exchanging rendezvous messages that share one cookie. The caller
 * fills the members through the setters, then request(), accept() or cancel() has newRendezvous()
 * write the common fields and sends the packet through CSetupTransferCoder. onResponse() copies
 * the peer's fields into the same members, so a later request() goes out under the peer's cookie
 * and continues its numbering. Once the query has ended, incoming packets still update the members
 * but raise no signal.
 */
#include "requests/setuptransferrequest.h"

#include "coders/setuptransfercoder.h"
#include "oscarconnection.h"
#include "snacfamilies.h"
#include <zyl/network/check.h>

namespace NZylNetwork::NOscar {

using namespace NErrors;

namespace {

constexpr unsigned short kSetupSendMessage = 0x0006;
constexpr unsigned short kSetupProposal = 0;
constexpr unsigned short kSetupCancel = 1;
constexpr unsigned short kSetupAccept = 2;

} // namespace

// Without a session the cookie is 0, which request() refuses until setCookie() supplies one.
CSetupTransferRequest::CSetupTransferRequest(COscarConnection* a_session)
    : COscarQuery(a_session)
    , m_cookie(a_session ? a_session->nextTransferCookie() : 0)
{
}

void CSetupTransferRequest::setFiles(QStringList const& a_files)
{
    m_files = a_files;
    // The count travels as a 16-bit value beside the list, so it is kept apart from m_files; an
    // incoming offer may set it without naming files.
    m_filesCount = static_cast<unsigned short>(a_files.size());
}

// Fills the caller's packet and returns that same pointer, so ownership stays with the caller and
// the call can be nested in writePacket().
OscarPacket* CSetupTransferRequest::newRendezvous(OscarPacket* a_packet, unsigned short a_type)
{
    addFlapHeader(a_packet, 2);
    // Rendezvous answers come unsolicited, by cookie: nothing waits for the id.
    addSnacHeader(a_packet, kMessagingFamily, kSetupSendMessage, false, 0);
    a_packet->appendValue(a_type, NValues::RendezvousType);
    a_packet->appendValue(m_uin, NValues::Uin);
    a_packet->appendValue(m_cookie, NValues::Cookie);
    return a_packet;
}

void CSetupTransferRequest::request()
{
    ZYL_NETWORK_CHECK(!m_uin.isEmpty());
    ZYL_NETWORK_CHECK(m_cookie != 0);
    ZYL_NETWORK_CHECK(m_internalIp != 0);
    ZYL_NETWORK_CHECK(m_port != 0);
    OscarPacket packet;
    newRendezvous(&packet, kSetupProposal);
    // An external address of 0 means none is known, and the field is left out.
    if (m_externalIp != 0)
        packet.appendValue(m_externalIp, NValues::IpAddress);
    packet.appendValue(m_port, NValues::Port);
    packet.appendValue(m_internalIp, NValues::ClientIp);
    // Counted up before it is written, so a fresh transfer sends 1 with the file list. After a
    // peer's proposal numbered 1, the next request() sends 2 and carries only addresses and port.
    ++m_requestNumber;
    packet.appendValue(m_requestNumber, NValues::RequestCode);
    if (m_useArs)
        packet.appendValue(true, NValues::UseProxy);
    if (m_requestNumber == 1) {
        ZYL_NETWORK_CHECK(!m_files.isEmpty());
        ZYL_NETWORK_CHECK(m_filesCount != 0);
        // All bits set is the initial value of the size and means that setTransferSize() was not
        // called; 0 passes as a real size.
        ZYL_NETWORK_CHECK(m_transferSize != ~quint64(0));
        packet.appendValue(m_files, NValues::Items);
        packet.appendValue(m_filesCount, NValues::Count);
        packet.appendValue(m_transferSize, NValues::TransferSize);
    }
    writePacket<CSetupTransferCoder>(packet);
}

void CSetupTransferRequest::accept()
{
    OscarPacket packet;
    writePacket<CSetupTransferCoder>(*newRendezvous(&packet, kSetupAccept));
    // The accept is written even when the query has already ended, but complete() is not emitted a
    // second time.
    if (!hasEnded())
        emit complete();
}

void CSetupTransferRequest::cancel()
{
    OscarPacket packet;
    writePacket<CSetupTransferCoder>(*newRendezvous(&packet, kSetupCancel));
    if (!hasEnded())
        emit complete();
}

void CSetupTransferRequest::onResponse(OscarPacket* a_packet)
{
    // A message without a number keeps the current one, so the count does not fall back to 0 and
    // send the file list again.
    m_requestNumber = a_packet->contains(NValues::RequestCode) ? a_packet->value<unsigned short>(NValues::RequestCode)
                                                               : m_requestNumber;
    unsigned short const type = a_packet->value<unsigned short>(NValues::RendezvousType);
    m_useArs = a_packet->contains(NValues::UseProxy);
    m_uin = a_packet->value<QString>(NValues::Uin);
    m_cookie = a_packet->value<quint64>(NValues::Cookie);
    if (a_packet->contains(NValues::Items)) {
        m_filesCount = a_packet->value<unsigned short>(NValues::Count);
        m_transferSize = a_packet->value<quint64>(NValues::TransferSize);
        m_files = a_packet->value<QStringList>(NValues::Items);
    } else if (a_packet->contains(NValues::Count) && a_packet->contains(NValues::TransferSize)) {
        // A several-file offer names no file.
        m_filesCount = a_packet->value<unsigned short>(NValues::Count);
        m_transferSize = a_packet->value<quint64>(NValues::TransferSize);
    }
    if (hasEnded())
        return;
    if (type == kSetupAccept) {
        emit complete();
    } else if (type == kSetupProposal) {
        // The addresses are stored before the signal, so that slots of paramsChanged() read the
        // new ones.
        onRequest(a_packet);
        emit paramsChanged();
    } else {
        // Reached by every type other than proposal and accept, the peer's cancel among them.
        failWith(NotConnected);
    }
}

void CSetupTransferRequest::onRequest(OscarPacket* a_packet)
{
    // An address or port that the proposal omits keeps its earlier value, whereas the proxy flag
    // is cleared when its field is absent.
    if (a_packet->contains(NValues::IpAddress))
        m_externalIp = a_packet->value<unsigned int>(NValues::IpAddress);
    if (a_packet->contains(NValues::ClientIp))
        m_internalIp = a_packet->value<unsigned int>(NValues::ClientIp);
    if (a_packet->contains(NValues::Port))
        m_port = a_packet->value<unsigned short>(NValues::Port);
    m_useArs = a_packet->contains(NValues::UseProxy);
}

} // namespace NZylNetwork::NOscar
