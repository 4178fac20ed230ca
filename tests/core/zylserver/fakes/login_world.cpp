#include "core/zylserver/fakes/login_world.h"

#include "core/kernel/fakes/builtin_factories.h"
#include "core/kernel/fakes/fake_smiles_plugin.h"
#include "support/fakes/memory_keystore.h"
#include "support/qt_printers.h"

#include "factory/accountfactory.h"
#include "factory/zylaccountfactory.h"
#include "messagepool/messagepool.h"
#include "settingsplugin.h"

#include <weftline/sequence/chain.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/kernelpluginfactories.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// The real settings plug-in, its secrets under a key kept in memory.
Ptr<IPlugin> makeLoginSettings(Ptr<IZylCore> const& a_core)
{
    auto store = std::make_unique<CMemoryKeyStore>();
    std::vector<std::unique_ptr<NSettings::ISecretKeyStore>> stores;
    // A vector of unique_ptr cannot be filled from an initializer list, which would copy its
    // elements, hence the push_back.
    stores.push_back(std::move(store));
    NSettings::CSettingsPlugin::Environment environment;
    // Path and file name are joined as they stand, so the separator has to be part of one of them.
    environment.sharedFilePath = a_core->zylStoragePath() + NSettings::localSettingFileName;
    environment.translationFolders = [] { return QStringList(); };
    environment.cipher = std::make_shared<NSettings::CSecretCipher>(std::move(stores));
    return _new_ptr<ISettingsPlugin>(new NSettings::CSettingsPlugin(a_core->pluginManager(), std::move(environment)));
}

// Later assignments win: the default built-ins come first, then the settings and service client of
// this world, then the caller's entries. A test can therefore replace even the two set here by
// passing a factory under the same plug-in name.
BuiltinPluginFactories loginFactories(BuiltinPluginFactories const& a_builtins)
{
    BuiltinPluginFactories factories = builtinFactories();
    factories[NPluginNames::settings] = &makeLoginSettings;
    factories[NPluginNames::zylServer]
        = [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> { return gCreateZylServerPlugin(a_core); };
    for (auto builtin = a_builtins.cbegin(); builtin != a_builtins.cend(); ++builtin)
        factories[builtin.key()] = builtin.value();
    return factories;
}

} // namespace

CListeningService::CListeningService()
{
    // The same shared certificates supply the CA file that the client's settings name, so the
    // client can verify what this server presents. The check is an EXPECT because gtest's fatal
    // assertions cannot be used in a constructor.
    NSandbox::CServiceCertificates const& certificates = NSandbox::CServiceCertificates::shared();
    // Without them no handshake is ever answered.
    EXPECT_EQ(certificates.error(), QString()) << "the stand-in's certificates";
    service.setCertificate(certificates.serverCertificate(), certificates.serverKey());
    service.start();
}

// One bot for each of three networks. Both accounts of the world are on the network "fake", so
// only "fakebot" matches them; the other two are there to show that they are not asked.
nlohmann::json loginWorldBots()
{
    return nlohmann::json::array({ { { "login", "fakebot" }, { "network", "fake" } },
        { { "login", "mailbot@bots" }, { "network", "fakemail" } }, { { "login", "jbot" }, { "network", "jabber" } } });
}

// The order matters throughout: plug-ins before accounts, the Zyl account before the protocol
// accounts attached to it, and the settings before a test calls connect().
LoginWorld::LoginWorld(NSandbox::CZylService& a_service, BuiltinPluginFactories const& a_builtins)
    : service(a_service)
    , application(_new_ptr(new CWorldApplication))
{
    QCoreApplication::setApplicationName(QStringLiteral("ZYL"));
    // Resets the shared state before the core and its plug-ins exist, so that nothing carries over
    // from an earlier world in the same process.
    builtinWorld() = BuiltinWorld();
    core = _new_ptr(new CTestZylCore(application, loginFactories(a_builtins)));
    // From here on application and core refer to each other; the destructor clears this side
    // before it lets go of the core.
    application->core = core;
    core->init();
    // As the application starts them.
    plugins().loadPlugins();
    plugins().preparePlugins();
    plugins().loadExternalPlugins();
    plugins().addPlugin(_new_ptr(new CFakeSmilesPlugin(core->pluginManager(), CFakeSmilesPlugin::Empty)));
    // A second pass, for what was added after the first one.
    plugins().preparePlugins();
    zylAccount = check_cast<NKernel::CZylAccount>(
        core->_accountManager()->_zylAccountFactory()->create(QStringLiteral("main")));
    fakeAccount = makeLoginAccount(QStringLiteral("100"), QStringLiteral("fake://"), QStringLiteral("fake"));
    // One plug-in, one network: both protocols are "fake".
    mailAccount = makeLoginAccount(QStringLiteral("me@mail"), QStringLiteral("fakemail://"), QStringLiteral("fake"));

    // The client is pointed at loopback, at the port the service was given, and at the CA that
    // signed its certificate.
    Ptr<ISettingsPlugin> const shared = settings();
    QString const group = NSettings::NZylServer::groupName;
    shared->setSharedSetting(NSettings::NZylServer::serverHost, QStringLiteral("127.0.0.1"), group);
    shared->setSharedSetting(NSettings::NZylServer::serverPort, service.port(), group);
    shared->setSharedSetting(
        NSettings::NZylServer::serverCaFile, NSandbox::CServiceCertificates::shared().caFile(), group);

    service.options.bots = loginWorldBots();
    // The callback captures this and is stored in a service that outlives the world, so the
    // destructor must clear it. Messages are only queued here; nothing reaches an account until
    // deliverHeld().
    service.options.deliver
        = [this](nlohmann::json const& a_bot, nlohmann::json const& a_contact, QString const& a_text) {
              held.append({ QString::fromStdString(a_bot["login"].get<std::string>()),
                  QString::fromStdString(a_contact["login"].get<std::string>()), a_text });
          };
}

// Goes from the outside in: first no new bot messages, then no open connections, then the
// accounts, and the core last.
LoginWorld::~LoginWorld()
{
    service.options.deliver = nullptr;
    Ptr<NZylServer::CZylServerPlugin> const client = server();
    client->close();
    // Closing takes events to complete, so the count is polled while the event loop runs.
    CStreamWorld::waitFor([&] { return client->connectionCount() == 0; });
    fakeAccount = nullptr;
    mailAccount = nullptr;
    zylAccount = nullptr;
    application->core = nullptr;
    core = nullptr;
    // Handling a posted event can post another one, so the queue is drained in several rounds.
    for (int round = 0; round < 64; ++round)
        QCoreApplication::sendPostedEvents();
    // The general call leaves out deletions requested with deleteLater() at the current loop
    // level; they are sent when their event type is named.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

NKernel::CPluginManager& LoginWorld::plugins() const
{
    return *check_cast<NKernel::CPluginManager>(core->pluginManager());
}

Ptr<NZylServer::CZylServerPlugin> LoginWorld::server() const
{
    return check_cast<NZylServer::CZylServerPlugin>(plugins().zylServer());
}

Ptr<ISettingsPlugin> LoginWorld::settings() const
{
    return plugins().settings();
}

NKernel::CMessagePool& LoginWorld::pool() const
{
    return *core->_messagePool();
}

// Creates the account, attaches it to the Zyl account and remembers the fake connection that came
// with it. zylAccount must already be set.
Ptr<NKernel::CAccount> LoginWorld::makeLoginAccount(
    QString const& a_uin, QString const& a_protocol, QString const& a_network)
{
    NKernel::CAccountFactory& factory = *core->_accountManager()->_accountFactory();
    Ptr<NKernel::CAccount> const account
        = factory._create(AccountUin(a_uin), Protocol(a_protocol), Network(a_network), zylAccount);
    factory._attach(account, zylAccount);
    IProtocol* const protocol = plugins().protocolBySign(QStringLiteral("fake://"));
    // The plug-in interface is first cast across to QObject, because qobject_cast starts from a
    // QObject.
    auto* const control = qobject_cast<IFakeProtocolControl*>(dynamic_cast<QObject*>(protocol->plugin()));
    (a_protocol == QLatin1String("fake://") ? fakeConnection : mailConnection)
        = control->connection(control->connectionCount() - 1);
    return account;
}

// Any account other than fakeAccount is taken for the mail account.
IFakeConnectionControl& LoginWorld::connectionOf(Ptr<NKernel::CAccount> const& a_account) const
{
    return a_account == fakeAccount ? *fakeConnection : *mailConnection;
}

void LoginWorld::receive(Ptr<NKernel::CAccount> const& a_account, QString const& a_from, QString const& a_text) const
{
    connectionOf(a_account).account()->onMessageReceived(a_from,
        { { QStringLiteral("msgText"), a_text.toUtf8() }, { QStringLiteral("msgFomat"), QStringLiteral("text/plain") },
            { QStringLiteral("charset"), QStringLiteral("utf-8") } });
}

int LoginWorld::deliverHeld()
{
    // The list is emptied before delivery, so a message that arrives while these are handed on
    // stays held for the next call and is not in the returned count.
    QList<HeldBotMessage> const messages = std::exchange(held, {});
    // The contact's login picks the account: "100" is the uin of fakeAccount, and anything else
    // goes to mailAccount.
    for (HeldBotMessage const& message : messages)
        receive(message.contact == fakeAccount->buddy().uin ? fakeAccount : mailAccount, message.bot, message.text);
    return messages.size();
}

bool LoginWorld::connect()
{
    // Shared with the callbacks, because they may still run after a wait that gave up has
    // returned. The optional tells "not ended yet" from "ended in failure".
    auto const outcome = std::make_shared<std::optional<bool>>();
    sequence::deferred_result<void> const result = server()->connect(zylAccount);
    result.add_callback([outcome] { outcome->emplace(true); });
    result.add_exception_callback([outcome](sequence::exception) { outcome->emplace(false); });
    return CStreamWorld::waitFor([&] { return outcome->has_value(); }) && **outcome;
}

sequence::exception LoginWorld::login()
{
    auto const outcome = std::make_shared<std::optional<sequence::exception>>();
    sequence::deferred_result<void> const result
        = server()->login(zylAccount, { Ptr<IAccount>(fakeAccount), Ptr<IAccount>(mailAccount) });
    // Success stores an empty exception, which is how the caller recognises it.
    result.add_callback([outcome] { outcome->emplace(); });
    result.add_exception_callback([outcome](sequence::exception a_error) { outcome->emplace(a_error); });
    CStreamWorld::waitFor([&] { return outcome->has_value(); });
    // If the wait ran out there is no outcome, and a logic_error stands in, so a login that hangs
    // is never mistaken for one that succeeded.
    return outcome->value_or(sequence::exception(new std::logic_error("login did not end")));
}
