#pragma once

#include "httpstandin.h"
#include "mailruconnection.h"
#include "mailruprotocol.h"
#include "mrimloginserver.h"
#include "mrimstandin.h"
#include "network/fakes/recording_account.h"
#include "network/fakes/sample_protocol.h"
#include "support/event_wait.h"
#include <zyl/network/timescale.h>
#include <zyl/protocol/iconnection.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// One MRIM account on its recording kernel side.
struct MrimSession
{
    CAccountRecorder account;
    NZylNetwork::NMailRu::CMailRuConnection* connection = nullptr;

    QStringList heard() const { return account.texts(); }
    bool heardState(int a_state) const
    {
        for (AccountCall const& call : account.calls) {
            if (call.name == QLatin1String("onStateChanged") && call.arguments.value(0).toInt() == a_state)
                return true;
        }
        return false;
    }
};

// The MRIM login server, MRIM server and picture server of the stand-in,
// serving the default world, and the accounts a test signs on through them.
// The home folder, where avatars are cached, is a fresh one. Intervals run
// at their length, so that no deadline a test does not measure runs out on
// a loaded machine; a test that waits for an interval it measures shortens
// the intervals once what it does not measure has begun.
class MrimSignOnTest : public testing::Test
{
protected:
    // Intervals started from now on run at a_scale of their length: a
    // fiftieth when the measured one is all that runs, a tenth when steps
    // whose deadlines hold on a loaded machine only at a tenth come first.
    static constexpr double kMeasuredScale = 0.02;
    static constexpr double kMeasuredAfterStepsScale = 0.1;
    static void shortenIntervals(double a_scale = kMeasuredScale) { NZylNetwork::setTimeScale(a_scale); }

    MrimSignOnTest()
    {
        m_plugin.registerProtocol(m_protocol);
        QFile world(QStringLiteral(ZYL_SANDBOX_DEFAULT_WORLD));
        world.open(QIODevice::ReadOnly);
        m_standIn.setWorld(NSandbox::NMrim::MrimWorld::fromJson(world.readAll()));
        m_standIn.listen();
        m_login.listen();
        m_login.setServerAddress(m_standIn.address());
        m_pictures.listen();
        m_realHome = qgetenv("HOME");
        qputenv("HOME", m_home.path().toLocal8Bit());
    }
    ~MrimSignOnTest() override
    {
        for (auto& session : m_sessions)
            delete session->connection;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        NZylNetwork::setTimeScale(1);
        qputenv("HOME", m_realHome);
    }

    // An account whose settings name the stand-in's login server.
    MrimSession& session(QString const& a_address, QString const& a_password)
    {
        m_sessions.push_back(std::make_unique<MrimSession>());
        MrimSession& made = *m_sessions.back();
        made.account.accountUin = a_address;
        made.account.accountPassword = a_password;
        made.account.extendedIcon = -1;
        made.account.settingValues.insert(QStringLiteral("server"), QStringLiteral("127.0.0.1"));
        made.account.settingValues.insert(QStringLiteral("port"), m_login.port());
        made.account.settingValues.insert(QStringLiteral("avatarHost"), m_pictures.address());
        made.connection = new NZylNetwork::NMailRu::CMailRuConnection(&made.account, m_protocol);
        made.account.connection = made.connection;
        return made;
    }

    // Online and ready, with the reports of the sign-on forgotten.
    MrimSession& signedOn(QString const& a_address, QString const& a_password)
    {
        MrimSession& made = session(a_address, a_password);
        made.connection->setStatus(ContactStatus::Online, 1);
        EXPECT_TRUE(eventWait::until([&made] { return made.heardState(csConnected); }))
            << made.heard().join(' ').toStdString();
        EXPECT_TRUE(eventWait::until([&made] { return made.account.calls.last().name == "onContactListLoaded"; }));
        made.account.calls.clear();
        return made;
    }

    NSandbox::NMrim::CMrimStandIn m_standIn;
    NSandbox::NMrim::CMrimLoginServer m_login;
    NSandbox::NHttp::CHttpStandIn m_pictures;
    QTemporaryDir m_home;
    QByteArray m_realHome;
    CSampleProtocolPlugin m_plugin;
    NZylNetwork::NMailRu::CMailRuProtocol* m_protocol = new NZylNetwork::NMailRu::CMailRuProtocol(&m_plugin);
    std::vector<std::unique_ptr<MrimSession>> m_sessions;
};
