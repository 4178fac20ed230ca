#pragma once

#include "core/kernel/fakes/account_world.h"
#include "messagepool/messagepool.h"
#include <zyl/kernel/imessage.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The one kernel of the process: the real kernel over an installation of
// the staged OSCAR and MRIM plug-ins, with the fake smiles plug-in's empty
// table. A protocol plug-in's library stays loaded and initialises once,
// so a second plug-in manager in the process would find it refusing.
class ProtocolKernelEnvironment : public testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;

    static AccountWorld& world();

private:
    static std::unique_ptr<AccountWorld> s_world;
};

// Protocol accounts of the Zyl account "main" that name a stand-in's login
// server on loopback, and every message the pool makes or reports
// delivered meanwhile. The accounts are removed after the test.
class ProtocolKernelTest : public testing::Test
{
protected:
    ProtocolKernelTest();
    // Removes the accounts while the stand-ins still listen.
    void TearDown() override;

    // The stand-ins' default world, as JSON.
    static QByteArray defaultWorld();

    // An account of the protocol with its password, made by the account
    // factory, whose settings name the login server at 127.0.0.1:a_port.
    Ptr<NKernel::CAccount> addAccount(QString const& a_uin, QString const& a_password, Protocol const& a_protocol,
        Network const& a_network, quint16 a_port);
    // The Zyl account goes online; true once every account is connected
    // with its list loaded.
    bool signOn();
    // The account's contact of that uin, made as the kernel makes one for
    // a message from outside its list.
    Ptr<NKernel::CContact> contactOf(Ptr<NKernel::CAccount> const& a_account, QString const& a_uin) const;
    // A message typed to the contact, in the internal form.
    Ptr<IMessage> send(Ptr<NKernel::CContact> const& a_contact, QString const& a_internal) const;
    // The first incoming message from that uin to the account, once the
    // pool has made it; null when none comes.
    Ptr<IMessage> incomingFrom(Ptr<NKernel::CAccount> const& a_account, QString const& a_uin) const;
    bool waitForDelivery(Ptr<IMessage> const& a_message) const;
    // Runs the event loop until the condition holds, for at most twenty
    // seconds: the sockets are real and the build may be sanitised.
    static bool waitFor(std::function<bool()> const& a_condition);

    // What a run of the program leaves on the disk at its end: the Zyl
    // account's contact list and its groups' property file.
    struct SavedProfile
    {
        QByteArray list;
        QByteArray groupProperties;
    };
    SavedProfile saveProfile() const;
    // The next run of the program over that disk: the objects of the run
    // that ended are gone, and the files make them anew. The password of
    // the accounts the profile holds are a_passwords by uin, as the secret
    // store, which this kernel lacks, would give them.
    void startAgainFrom(SavedProfile const& a_profile, QHash<QString, QString> const& a_passwords);
    QStringList groupCaptions() const;

    AccountWorld& m_world = ProtocolKernelEnvironment::world();
    NKernel::CMessagePool& m_pool;
    QList<Ptr<NKernel::CAccount>> m_accounts;
    QList<MessagePtr> m_created;
    QList<MessagePtr> m_delivered;
};
