// A signed-on OSCAR session fed server packets: the session signs on once
// against the stand-in servers on loopback (again whenever an input ended
// it), then every FLAP frame of the input, arriving in pieces, is handed to
// the session's handlers as a received packet is: to the query that waits
// for it, else to the unsolicited handler (messages, presence, list pushes,
// rendezvous offers, service notices).
#include "support/input.h"
#include "support/session.h"

#include "network/fakes/sample_protocol.h"

#include "bosserver.h"
#include "loginserver.h"
#include "oscarconnection.h"
#include "oscaricqprotocol.h"
#include "world.h"

#include <QFile>

namespace {

using namespace NZylNetwork::NOscar;
using namespace sandbox::oscar;

World defaultWorld()
{
    QFile file(QStringLiteral(ZYL_SANDBOX_DEFAULT_WORLD));
    file.open(QIODevice::ReadOnly);
    return World::fromJson(file.readAll());
}

// The stand-in's servers with the default world, and the session of 100001
// on them.
struct Session
{
    Session()
        : world(defaultWorld())
        , login(world)
        , bos(world, login)
        , icq(new COscarIcqProtocol(&plugin))
    {
        login.listen();
        bos.listen();
        login.setBosAddress(bos.address());
        plugin.registerProtocol(icq);
        kernel.account.accountUin = QStringLiteral("100001");
        kernel.account.accountPassword = QStringLiteral("secret1");
        kernel.account.settingValues.insert(QStringLiteral("server"), QStringLiteral("127.0.0.1"));
        kernel.account.settingValues.insert(QStringLiteral("port"), login.port());
        connection = new COscarConnection(&kernel.account, icq);
        kernel.account.connection = connection;
    }

    World world;
    LoginServer login;
    BosServer bos;
    CSampleProtocolPlugin plugin;
    NZylNetwork::CBaseProtocol* icq;
    fuzz::CSignedOnAccount kernel;
    COscarConnection* connection = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    static Session* const session = new Session;
    session->kernel.feed<CFlapParser>(session->connection, fuzz::bytes(a_data, a_size));
    return 0;
}
