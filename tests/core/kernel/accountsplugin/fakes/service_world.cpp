#include "fakes/service_world.h"

#include "accountcontroller.h"
#include "core/kernel/fakes/fake_smiles_plugin.h"
#include "servicecertificates.h"
#include "zylservercontroller.h"
#include "zylserverplugin.h"
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/kernelpluginfactories.h>
#include <zyl/protocol/iaccountinternal.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QCoreApplication>

#include <algorithm>

namespace {

QString const kSyncProfile = QStringLiteral("profile1");

IFakeProtocolControl* fakeControl(LoginWorld& a_world)
{
    // qobject_cast needs a QObject, so the plug-in interface is first cross-cast with
    // dynamic_cast. A protocol that is not there gives null, which both callers test before their
    // loops.
    IProtocol* const fake = a_world.protocol(QStringLiteral("fake://"));
    return fake ? qobject_cast<IFakeProtocolControl*>(dynamic_cast<QObject*>(fake->plugin())) : nullptr;
}

} // namespace

nlohmann::json fakeContact(QString const& a_uin)
{
    return { { "login", a_uin.toStdString() }, { "network", "fake" } };
}

ServiceSyncTest::ServiceSyncTest()
{
    // Set before prepareWorld(), which prepares the plug-ins. The factory builds the real client
    // plug-in under the service's plug-in name.
    extraPlugins[NPluginNames::zylServer]
        = [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> { return gCreateZylServerPlugin(a_core); };
    NSandbox::CServiceCertificates const& certificates = NSandbox::CServiceCertificates::shared();
    service.setCertificate(certificates.serverCertificate(), certificates.serverKey());
    service.start();
    // The outer braces are the array and the next pair one object, so this is a list with a single
    // bot. Its network matches that of fakeContact().
    service.options.bots = nlohmann::json::array({ { { "login", "fakebot" }, { "network", "fake" } } });
    service.options.deliver = [this](nlohmann::json const& a_bot, nlohmann::json const& a_contact,
                                  QString const& a_text) { deliver(a_bot, a_contact, a_text); };
    prepareWorld();
    m_network.setInterval(5);
    QObject::connect(&m_network, &QTimer::timeout, [this] { signOnWaiting(); });
    m_network.start();
}

// The timer stops and the callback is cleared before closeWorld(), since closeWorld() runs the
// event loop: a tick or a late message would otherwise reach a world that is being closed.
ServiceSyncTest::~ServiceSyncTest()
{
    m_network.stop();
    service.options.deliver = nullptr;
    closeWorld();
}

void ServiceSyncTest::restartUnsaved()
{
    closeWorld();
    restart();
    prepareWorld();
}

void ServiceSyncTest::prepareWorld()
{
    NSandbox::CServiceCertificates const& certificates = NSandbox::CServiceCertificates::shared();
    LoginWorld& running = world();
    running.plugins().addPlugin(
        _new_ptr(new CFakeSmilesPlugin(running.core->pluginManager(), CFakeSmilesPlugin::Empty)));
    // The smiles plug-in is added before this call so that it is prepared with the others, and the
    // settings plug-in is asked for only afterwards.
    running.plugins().preparePlugins();
    Ptr<ISettingsPlugin> const settings = running.plugins().settings();
    QString const group = NSettings::NZylServer::groupName;
    settings->setSharedSetting(NSettings::NZylServer::serverHost, QStringLiteral("127.0.0.1"), group);
    settings->setSharedSetting(NSettings::NZylServer::serverPort, service.port(), group);
    settings->setSharedSetting(NSettings::NZylServer::serverCaFile, certificates.caFile(), group);
}

// Takes the client down in order: controllers stop without a save, the plug-in closes, and the
// wait lasts until its connection count is 0, so that no old connection reaches into the next
// world.
void ServiceSyncTest::closeWorld()
{
    LoginWorld& running = world();
    for (auto const& controller : running.accounts->allZylAccountControllers())
        controller->stop(false);
    Ptr<NZylServer::CZylServerPlugin> const client
        = check_cast<NZylServer::CZylServerPlugin>(running.plugins().zylServer());
    client->close();
    waitFor([&] { return client->connectionCount() == 0; });
    // Queued calls may queue further ones, so the loop is pumped 64 times and not once. This is a
    // fixed bound, not a wait for a condition.
    for (int round = 0; round < 64; ++round)
        QCoreApplication::processEvents();
}

void ServiceSyncTest::signOnWaiting()
{
    IFakeProtocolControl* const control = fakeControl(world());
    // The count is read again at each pass, as completing a sign-on may change the connections. A
    // null control ends the loop before it is used.
    for (int index = 0; control && index < control->connectionCount(); ++index) {
        IFakeConnectionControl* const connection = control->connection(index);
        // Connections of an earlier world are passed over. An account in offline just stays
        // waiting: once a test removes its uin, the next tick signs it on.
        if (ofThisWorld(*connection) && !offline.contains(connection->account()->uin()))
            connection->completeNetwork();
    }
}

// Hands a bot's message to one connection only. With three connections the indexes run 2, 1, 0 and
// the first match returns; without a match nothing is recorded. A null control starts the index at
// -1, so the loop is skipped.
void ServiceSyncTest::deliver(nlohmann::json const& a_bot, nlohmann::json const& a_contact, QString const& a_text)
{
    IFakeProtocolControl* const control = fakeControl(world());
    QString const uin = QString::fromStdString(a_contact.value("login", std::string()));
    // The newest connection of the account first.
    for (int index = control ? control->connectionCount() - 1 : -1; index >= 0; --index) {
        IAccountInternal* const account = control->connection(index)->account();
        if (!ofThisWorld(*control->connection(index)) || account->uin() != uin)
            continue;
        // Recorded before the account handles it, so whatever the account does in answer already
        // finds the message in delivered.
        delivered.append({ uin, a_text });
        account->onMessageReceived(QString::fromStdString(a_bot.value("login", std::string())),
            { { QStringLiteral("msgText"), a_text.toUtf8() },
                { QStringLiteral("msgFomat"), QStringLiteral("text/plain") },
                { QStringLiteral("charset"), QStringLiteral("utf-8") } });
        return;
    }
}

void ServiceSyncTest::writeProfile(QStringList const& a_uins, QString const& a_marks)
{
    QStringList accounts;
    for (QString const& uin : a_uins)
        accounts << plainProfileAccount(uin, QStringLiteral("fake://"));
    QByteArray text = plainProfileList(QStringLiteral("Я"), accounts);
    // The marks go in just before the closing tag, thus after the account list: "<not_sync/>"
    // gives "<not_sync/></zyl_account>". Empty marks leave the text as it was.
    text.replace("</zyl_account>", a_marks.toUtf8() + "</zyl_account>");
    writeProfileFile(kSyncProfile, QStringLiteral("cl.xml"), text);
}

void ServiceSyncTest::addIdentity(QStringList const& a_uins)
{
    nlohmann::json members = nlohmann::json::array();
    for (QString const& uin : a_uins)
        members.push_back(fakeContact(uin));
    // Each call appends one identity, and identity() takes its position in that list. No uins give
    // an identity without members.
    service.options.identities.append(members);
}

QSet<QString> ServiceSyncTest::identity(int a_index) const
{
    QSet<QString> uins;
    // value() gives a default, null json for an index out of range, and iterating that yields
    // nothing, so an unknown identity reads as an empty set.
    for (nlohmann::json const& member : service.options.identities.value(a_index))
        uins.insert(QString::fromStdString(member.value("login", std::string())));
    return uins;
}

Ptr<defer::defer_base> ServiceSyncTest::login()
{
    LoginWorld& running = world();
    Ptr<defer::defer_base> const result = running.accounts->login(
        QStringLiteral("100"), running.protocol(QStringLiteral("fake://")), QStringLiteral("pw"), {});
    // Only checks that the profile's files were read; the server may still be far from ready. A
    // failure is noted, and the result is returned all the same.
    EXPECT_TRUE(filesRead());
    return result;
}

bool ServiceSyncTest::loginReady()
{
    login();
    // server() is looked up at every poll, because it stays null until the profile's account and
    // its controller exist.
    return waitFor([this] { return server() && server()->isReady(); });
}

Ptr<IZylAccount> ServiceSyncTest::zylAccount() const
{
    // world() is not const, hence the cast. The lookup by id follows a restart, where a kept
    // pointer would still name the old world's account.
    return const_cast<ServiceSyncTest*>(this)->world().core->accountManager()->findZylAccountById(kSyncProfile);
}

Ptr<IAccount> ServiceSyncTest::account(QString const& a_uin) const
{
    Ptr<IZylAccount> const found = zylAccount();
    return found ? found->account(AccountBuddy { AccountUin(a_uin), QStringLiteral("fake") }) : Ptr<IAccount>();
}

std::shared_ptr<NAccountsPlugins::CZylAccountController> ServiceSyncTest::controller() const
{
    Ptr<IZylAccount> const found = zylAccount();
    return found ? const_cast<ServiceSyncTest*>(this)->world().accounts->zylAccountController(found) : nullptr;
}

// Last link of the chain zylAccount(), controller(), server(): a null at one link is passed on, so
// a test can ask before login.
std::shared_ptr<NAccountsPlugins::CZylServerController> ServiceSyncTest::server() const
{
    std::shared_ptr<NAccountsPlugins::CZylAccountController> const found = controller();
    return found ? found->serverController() : nullptr;
}

QStringList ServiceSyncTest::methods(int a_session) const
{
    QStringList methods;
    for (auto const& entry : service.allRequests()) {
        // Stream 0 is a real stream, so "no filter" is a negative number: -1 lists the requests of
        // all streams, 0 only those of stream 0.
        if (a_session < 0 || entry.first == a_session)
            methods << entry.second.method;
    }
    return methods;
}

std::vector<NSandbox::RecordedRequest> ServiceSyncTest::requestsOf(QString const& a_method) const
{
    std::vector<NSandbox::RecordedRequest> found;
    for (auto const& entry : service.allRequests()) {
        if (entry.second.method == a_method)
            found.push_back(entry.second);
    }
    return found;
}

std::vector<QPair<QString, QString>> ServiceSyncTest::warnings()
{
    return world().gui->takeWarnings();
}

QStringList ServiceSyncTest::syncIndicator()
{
    QStringList operations;
    for (CRecordingGuiCore::Request const& request : world().gui->takeRequests()) {
        // Requests of other operations in the taken batch are passed over and not kept.
        if (request.operation.startsWith(QLatin1String("contactListS")))
            operations << request.operation;
    }
    return operations;
}
