// A signed-on MRIM session fed server packets: the session signs on once
// against the stand-in's login and MRIM servers on loopback (again whenever
// an input ended it), then every packet of the input, arriving in pieces,
// is handed to the session's handlers as a received packet is: to the query
// waiting for its sequence number, else to the unsolicited handler
// (messages, presence, list changes, authorisation, mail notices, transfer
// offers).
#include "support/input.h"
#include "support/session.h"

#include "network/fakes/sample_protocol.h"

#include "httpstandin.h"
#include "mailruconnection.h"
#include "mailruprotocol.h"
#include "mrimloginserver.h"
#include "mrimstandin.h"
#include "parsers/mrimpacketparser.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace NZylNetwork::NMailRu;

// The stand-in's servers with the default world, and the session of
// ann@mail.ru on them; pictures are cached under a HOME of its own.
struct Session
{
    Session()
    {
        qputenv("HOME", home.path().toLocal8Bit());
        plugin.registerProtocol(protocol);
        QFile world(QStringLiteral(ZYL_SANDBOX_DEFAULT_WORLD));
        world.open(QIODevice::ReadOnly);
        standIn.setWorld(NSandbox::NMrim::MrimWorld::fromJson(world.readAll()));
        standIn.listen();
        login.listen();
        login.setServerAddress(standIn.address());
        pictures.listen();
        kernel.account.accountUin = QStringLiteral("ann@mail.ru");
        kernel.account.accountPassword = QStringLiteral("annsecret");
        kernel.account.extendedIcon = -1;
        kernel.account.settingValues.insert(QStringLiteral("server"), QStringLiteral("127.0.0.1"));
        kernel.account.settingValues.insert(QStringLiteral("port"), login.port());
        kernel.account.settingValues.insert(QStringLiteral("avatarHost"), pictures.address());
        connection = new CMailRuConnection(&kernel.account, protocol);
        kernel.account.connection = connection;
    }

    QTemporaryDir home;
    NSandbox::NMrim::CMrimStandIn standIn;
    NSandbox::NMrim::CMrimLoginServer login;
    NSandbox::NHttp::CHttpStandIn pictures;
    CSampleProtocolPlugin plugin;
    CMailRuProtocol* protocol = new CMailRuProtocol(&plugin);
    fuzz::CSignedOnAccount kernel;
    CMailRuConnection* connection = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    static Session* const session = new Session;
    session->kernel.feed<CMailRuParser>(session->connection, fuzz::bytes(a_data, a_size));
    return 0;
}
