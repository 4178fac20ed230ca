#pragma once

#include "network/fakes/recording_account.h"
#include "network/fakes/sample_protocol.h"

#include "bosserver.h"
#include "loginserver.h"
#include "oscarconnection.h"
#include "world.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <gtest/gtest.h>

#include <functional>

// An OSCAR connection whose start and end a test may call itself.
class CTestOscarConnection : public NZylNetwork::NOscar::COscarConnection
{
public:
    using COscarConnection::connect;
    using COscarConnection::COscarConnection;
    using COscarConnection::disconnect;
};

// One OSCAR connection of account 100001 on a recording account, against
// the stand-in's login and BOS servers on loopback. 100001 ("secret1") has
// the root group, "Friends" (1) and 100002 in it with a caption, an icon
// hash and TLV 0x015C; 100002 ("12345678") has an empty list; 100003 is
// blocked.
class OscarSessionTest : public testing::Test
{
protected:
    // What a login stage ended with.
    struct Login
    {
        bool completed = false;
        QString server;
        QByteArray cookie;
        QList<NZylNetwork::NErrors::ProtocolErrors> errors;
    };

    OscarSessionTest();
    ~OscarSessionTest() override;

    // The login stage on a fresh connection to the login server, with the
    // account's uin and password, until the request ends.
    Login login();
    // A session signed on by hand: the store made as connect() makes it,
    // the login, the cookie at the BOS server and the socket adopted. The
    // calls the account heard so far are forgotten.
    bool signOn();
    // The list loaded into the store as the session's set-up loads it.
    bool loadList();

    // The SNACs of a_family the BOS server received, as "13/08".
    QStringList bosSnacs(quint16 a_family) const;
    // Whether the account heard a call whose text starts with a_prefix.
    bool heard(QString const& a_prefix) const;
    static bool waitFor(std::function<bool()> const& a_condition);

    sandbox::oscar::World m_world;
    sandbox::oscar::LoginServer m_login;
    sandbox::oscar::BosServer m_bos;
    CSampleProtocolPlugin m_plugin;
    NZylNetwork::CBaseProtocol* m_icq;
    CAccountRecorder m_account;
    CTestOscarConnection* m_connection;
};
