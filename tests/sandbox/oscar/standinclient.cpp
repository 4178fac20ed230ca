/*
 * Plays the client's side of an OSCAR connection for the tests. Packets the socket announces go
 * into m_packets, and the wait functions take them out from the front while eventWait runs the
 * event loop. Outgoing packets are built by packet(), which numbers them, and written with a coder
 * chosen by the caller. connectTo() has to come first, then login() at a login server or signOn()
 * with the cookie at another server.
 */
#include "sandbox/oscar/standinclient.h"

#include "coders/newconnectioncoder.h"
#include "coders/oscarauthcoder.h"
#include "coders/snacauthcoder.h"
#include "coders/snacauthlogoncoder.h"
#include "loginhash.h"
#include "support/event_wait.h"

using namespace NZylNetwork;
using namespace NZylNetwork::NOscar;

CStandInClient::CStandInClient()
{
    // The handler captures this, so the client must stay at one address for as long as the socket
    // lives.
    QObject::connect(&m_socket, &CIMSocket::newPacket, [this] { m_packets.push_back(m_socket.takePacket()); });
}

bool CStandInClient::connectTo(QString const& a_address)
{
    // The hello is taken off the queue here, so later waits do not meet it.
    return m_socket.connectToHost(a_address, false) && waitForChannel(1);
}

std::unique_ptr<CStandInClient::Packet> CStandInClient::login(QString const& a_uin, QString const& a_password)
{
    write<COscarAuthCoder>(*packet(1));
    std::unique_ptr<Packet> keyRequest = packet(2, 0x0017, 0x0006, 1);
    keyRequest->appendValue(a_uin, NValues::Uin);
    write<CSnacAuthCoder>(*keyRequest);
    std::unique_ptr<Packet> const key = waitForSnac(0x0017, 0x0007);
    // Without a key there is nothing to hash the password with, so the login ends with null.
    if (!key)
        return nullptr;
    std::unique_ptr<Packet> request = packet(2, 0x0017, 0x0002, 2);
    request->appendValue(a_uin, NValues::Uin);
    request->appendValue(
        loginHash(key->value<QByteArray>(NValues::AuthKey), loginPassword(a_password, false)), NValues::AuthKey);
    write<CSnacAuthLogonCoder>(*request);
    // A refusal comes as 17/03 too. Null means that no reply came, and callers tell refusal from
    // success by the packet's ErrorCode.
    return waitForSnac(0x0017, 0x0003);
}

void CStandInClient::signOn(QByteArray const& a_cookie)
{
    std::unique_ptr<Packet> signon = packet(1);
    signon->appendValue(a_cookie, NValues::Cookie);
    write<CNewConnectionCoder>(*signon);
}

std::unique_ptr<CStandInClient::Packet> CStandInClient::packet(
    unsigned char a_channel, unsigned short a_family, unsigned short a_subtype, unsigned int a_requestId)
{
    auto packet = std::make_unique<Packet>();
    _FLAP_HEADER header;
    header.channel = a_channel;
    // Each call uses up a number, starting at 1, so packets should be written in the order they
    // are made. After 65535 the count goes on from 0.
    header.sequence = m_sequence++;
    packet->appendValue(header, NValues::FlapHeader);
    if (a_channel == 2)
        packet->appendValue(_SNAC_HEADER { a_family, a_subtype, 0, a_requestId }, NValues::SnacHeader);
    return packet;
}

std::unique_ptr<CStandInClient::Packet> CStandInClient::waitForSnac(unsigned short a_family, unsigned short a_subtype)
{
    return waitFor([&](Packet const& a_packet) {
        // Packets of other channels carry no SNAC header, so its presence is tested before it is
        // read.
        if (!a_packet.contains(NValues::SnacHeader))
            return false;
        _SNAC_HEADER const header = a_packet.value<_SNAC_HEADER>(NValues::SnacHeader);
        return header.family == a_family && header.subtype == a_subtype;
    });
}

std::unique_ptr<CStandInClient::Packet> CStandInClient::waitForChannel(unsigned char a_channel)
{
    return waitFor(
        [&](Packet const& a_packet) { return a_packet.value<_FLAP_HEADER>(NValues::FlapHeader).channel == a_channel; });
}

bool CStandInClient::waitForDisconnect()
{
    return eventWait::until([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; });
}

std::unique_ptr<CStandInClient::Packet> CStandInClient::waitFor(std::function<bool(Packet const&)> const& a_match)
{
    std::unique_ptr<Packet> found;
    // Null when nothing matches within the wait.
    (void)eventWait::until([&] {
        // With 01/03, 04/0C and 04/07 queued, a wait for 04/0C drops the first, returns the second
        // and leaves the third for the next wait. Waiting for packets out of their arrival order
        // therefore loses some.
        while (!found && !m_packets.empty()) {
            std::unique_ptr<Packet> next = std::move(m_packets.front());
            m_packets.pop_front();
            if (a_match(*next))
                found = std::move(next);
        }
        return found != nullptr;
    });
    return found;
}
