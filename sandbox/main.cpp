// zyl-sandbox: the stand-in servers on loopback, so that the program can be
// used end to end on one machine. One line per listener names its address.
#include "bosserver.h"
#include "iconserver.h"
#include "loginserver.h"
#include "mrim/mrimloginserver.h"
#include "mrim/mrimstandin.h"
#include "mrim/mrimworld.h"
#include "oftproxy.h"
#include "world.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <optional>

using namespace sandbox::oscar;

namespace {

constexpr quint16 kOscarLoginPort = 5190;
// The MRIM login server is where the program looks for it; it names the
// MRIM server, which may then sit anywhere.
constexpr quint16 kMrimLoginPort = 2042;
constexpr quint16 kMrimPort = 0;

std::optional<quint16> portOption(QCommandLineParser const& a_parser, QCommandLineOption const& a_option)
{
    bool read = false;
    uint const port = a_parser.value(a_option).toUInt(&read);
    if (!read || port > 0xFFFF)
        return std::nullopt;
    return quint16(port);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The stand-in servers of the messenger, on 127.0.0.1."));
    parser.addHelpOption();
    QCommandLineOption const worldOption(QStringLiteral("world"), QStringLiteral("The world to serve (JSON)."),
        QStringLiteral("file"), QStringLiteral(ZYL_SANDBOX_DEFAULT_WORLD));
    QCommandLineOption const oscarPortOption(QStringLiteral("oscar-port"),
        QStringLiteral("Port of the OSCAR login server; 0 takes a free one."), QStringLiteral("port"),
        QString::number(kOscarLoginPort));
    QCommandLineOption const mrimLoginPortOption(QStringLiteral("mrim-login-port"),
        QStringLiteral("Port of the MRIM login server; 0 takes a free one."), QStringLiteral("port"),
        QString::number(kMrimLoginPort));
    QCommandLineOption const mrimPortOption(QStringLiteral("mrim-port"),
        QStringLiteral("Port of the MRIM server; 0 takes a free one."), QStringLiteral("port"),
        QString::number(kMrimPort));
    parser.addOption(worldOption);
    parser.addOption(oscarPortOption);
    parser.addOption(mrimLoginPortOption);
    parser.addOption(mrimPortOption);
    parser.process(application);

    QTextStream err(stderr);
    std::optional<quint16> ports[3];
    QCommandLineOption const* const portOptions[] = { &oscarPortOption, &mrimLoginPortOption, &mrimPortOption };
    for (int index = 0; index < 3; ++index) {
        ports[index] = portOption(parser, *portOptions[index]);
        if (!ports[index]) {
            err << "zyl-sandbox: not a port: " << parser.value(*portOptions[index]) << '\n';
            return 2;
        }
    }
    auto const [oscarPort, mrimLoginPort, mrimPort] = ports;

    QFile file(parser.value(worldOption));
    if (!file.open(QIODevice::ReadOnly)) {
        err << "zyl-sandbox: cannot read " << file.fileName() << '\n';
        return 1;
    }
    QByteArray const json = file.readAll();
    World world = World::fromJson(json);
    LoginServer login(world);
    BosServer bos(world, login);
    if (!login.listen(*oscarPort) || !bos.listen()) {
        err << "zyl-sandbox: cannot listen for OSCAR\n";
        return 1;
    }
    login.setBosAddress(bos.address());
    // Transfers that cannot connect straight meet at the rendezvous proxy,
    // on the address the program looks for it; taken before the icons'.
    sandbox::oftproxy::OftProxy fileProxy;
    bool const fileProxyListens = fileProxy.listen(QHostAddress(QStringLiteral("127.0.0.2")));
    // Buddy icons need port 5190 of an address of their own; without one
    // the rest still runs.
    IconServer icons(world);
    bool const iconsListen = icons.listenOnFreeLoopback();
    if (iconsListen)
        bos.setIconServer(&icons);
    NSandbox::NMrim::CMrimStandIn mrim;
    mrim.setWorld(NSandbox::NMrim::MrimWorld::fromJson(json));
    NSandbox::NMrim::CMrimLoginServer mrimLogin;
    if (!mrim.listen(*mrimPort) || !mrimLogin.listen(*mrimLoginPort)) {
        err << "zyl-sandbox: MRIM cannot listen on port " << *mrimPort << " or " << *mrimLoginPort << '\n';
        return 1;
    }
    mrimLogin.setServerAddress(mrim.address());

    QTextStream out(stdout);
    out << "oscar login " << login.address() << '\n'
        << "oscar bos " << bos.address() << '\n'
        << "mrim login " << mrimLogin.address() << '\n'
        << "mrim " << mrim.address() << '\n';
    if (iconsListen)
        out << "oscar icons " << icons.address() << '\n';
    if (fileProxyListens)
        out << "oscar file proxy " << fileProxy.address().toString() << ':' << fileProxy.port() << '\n';
    out.flush();
    return application.exec();
}
