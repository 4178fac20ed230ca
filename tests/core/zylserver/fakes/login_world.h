#pragma once

#include "core/kernel/fakeprotocol/fakeprotocolcontrol.h"
#include "core/kernel/fakes/kernel_world.h"
#include "core/zylserver/fakes/stream_world.h"

#include "zylserverplugin.h"

#include <nlohmann/json.hpp>

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

// The service's stand-in over TLS, listening on a free port.
struct CListeningService
{
    CListeningService();

    NSandbox::CZylService service { NSandbox::CZylService::Transport::Tls };
};

// One IM a bot of the stand-in wrote, held until the test hands it on.
struct HeldBotMessage
{
    QString bot;
    QString contact;
    QString text;
};

// The whole road of a Zyl login: the stand-in of the service with the bot
// "fakebot" of the fake plug-in's network "fake" and two bots of other
// networks; a real core under the given home with the fake
// protocol plug-in, the real settings plug-in and the real service client
// built in; the Zyl account "main" with the protocol accounts "100"
// (fake://) and "me@mail" (fakemail://). A bot's IM is held until
// deliverHeld() hands it to the receiving account's fake connection.
class LoginWorld
{
public:
    // a_builtins replace the world's built-in plug-ins of the same names.
    explicit LoginWorld(NSandbox::CZylService& a_service, BuiltinPluginFactories const& a_builtins = {});
    ~LoginWorld();
    LoginWorld(LoginWorld const&) = delete;
    LoginWorld& operator=(LoginWorld const&) = delete;

    NKernel::CPluginManager& plugins() const;
    Ptr<NZylServer::CZylServerPlugin> server() const;
    Ptr<ISettingsPlugin> settings() const;
    NKernel::CMessagePool& pool() const;
    IFakeConnectionControl& connectionOf(Ptr<NKernel::CAccount> const& a_account) const;

    // The uin's message reaches the account as if from its network.
    void receive(Ptr<NKernel::CAccount> const& a_account, QString const& a_from, QString const& a_text) const;
    // Hands every held bot message on; the count handed.
    int deliverHeld();
    // connect, waited for: whether it succeeded, known as soon as it ends.
    bool connect();
    // login with both accounts; waits until it ends and gives its failure
    // (empty on success).
    sequence::exception login();

    NSandbox::CZylService& service;
    Ptr<CWorldApplication> application;
    Ptr<CTestZylCore> core;
    Ptr<NKernel::CZylAccount> zylAccount;
    Ptr<NKernel::CAccount> fakeAccount;
    Ptr<NKernel::CAccount> mailAccount;
    IFakeConnectionControl* fakeConnection = nullptr;
    IFakeConnectionControl* mailConnection = nullptr;
    QList<HeldBotMessage> held;

private:
    Ptr<NKernel::CAccount> makeLoginAccount(QString const& a_uin, QString const& a_protocol, QString const& a_network);
};

// The stand-in's bots of the login world.
nlohmann::json loginWorldBots();
