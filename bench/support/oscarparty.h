#pragma once

#include "network/fakes/recording_account.h"

#include "oscarconnection.h"

#include <functional>

// Runs the event loop until a_done, or false after a_waitMs.
bool benchSpinUntil(std::function<bool()> const& a_done, int a_waitMs);

// One account of the OSCAR benchmarks: a recording account and its connection
// to the in-process stand-in's login server on 127.0.0.1.
class OscarBenchParty
{
public:
    OscarBenchParty(QString const& a_uin, QString const& a_password, quint16 a_port,
        NZylNetwork::CBaseProtocol* a_protocol, int a_waitMs);
    ~OscarBenchParty();
    OscarBenchParty(OscarBenchParty const&) = delete;
    OscarBenchParty& operator=(OscarBenchParty const&) = delete;

    bool signOn();

    CAccountRecorder account;
    NZylNetwork::NOscar::COscarConnection* connection;

private:
    int m_waitMs;
};
