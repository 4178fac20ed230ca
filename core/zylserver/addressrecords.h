#pragma once

#include <zyl/protocol/protocolrecords.h>

#include <QString>

namespace NZylServer {

// A talker's address as the service's values carry it.
struct Buddy
{
    QString uin;
    QString net;

    friend bool operator==(Buddy const& a_left, Buddy const& a_right)
    {
        return a_left.uin == a_right.uin && a_left.net == a_right.net;
    }
};

// A protocol account's address as the service's values carry it.
struct AccountBuddy
{
    AccountUin uin;
    QString net;

    friend bool operator==(AccountBuddy const& a_left, AccountBuddy const& a_right)
    {
        return a_left.uin == a_right.uin && a_left.net == a_right.net;
    }
};

} // namespace NZylServer
