#pragma once

#include "parsers/flapparser.h"

#include <zyl/network/ximsocket.h>

#include <QByteArray>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

// Speaks to the stand-in with the client's own readers and writers.
class CStandInClient
{
public:
    using Packet = NZylNetwork::XPacket<NZylNetwork::NOscar::CFlapParser>;

    CStandInClient();

    // Connects and waits for the server's hello.
    bool connectTo(QString const& a_address);
    // The login reply for a_uin and a_password, cut as an ICQ account's, at
    // a connected login server.
    std::unique_ptr<Packet> login(QString const& a_uin, QString const& a_password);
    // Presents a_cookie to a connected BOS server.
    void signOn(QByteArray const& a_cookie);

    // A packet to write on channel a_channel, with a SNAC header on channel 2.
    std::unique_ptr<Packet> packet(unsigned char a_channel, unsigned short a_family = 0, unsigned short a_subtype = 0,
        unsigned int a_requestId = 0);
    template <class Coder> void write(Packet& a_packet) { a_packet.write<Coder>(&m_socket); }

    // The next packet of that SNAC family and subtype, or null after the
    // wait; packets before it are dropped.
    std::unique_ptr<Packet> waitForSnac(unsigned short a_family, unsigned short a_subtype);
    // The next packet of channel a_channel, or null after the wait.
    std::unique_ptr<Packet> waitForChannel(unsigned char a_channel);
    bool waitForDisconnect();

private:
    std::unique_ptr<Packet> waitFor(std::function<bool(Packet const&)> const& a_match);

    NZylNetwork::XIMSocket<NZylNetwork::NOscar::CFlapParser> m_socket;
    std::deque<std::unique_ptr<Packet>> m_packets;
    unsigned short m_sequence = 1;
};
