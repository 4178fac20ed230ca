// zyl-sandbox: the stand-in servers on loopback, so that the program can be
// used end to end on one machine. One line per listener names its address.
#include "bosserver.h"
#include "loginserver.h"
#include "mrim/mrimstandin.h"
#include "world.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <optional>

using namespace sandbox::oscar;

namespace {

constexpr quint16 kOscarLoginPort = 5190;
constexpr quint16 kMrimPort = 2042;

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
    QCommandLineOption const mrimPortOption(QStringLiteral("mrim-port"),
        QStringLiteral("Port of the MRIM server; 0 takes a free one."), QStringLiteral("port"),
        QString::number(kMrimPort));
    parser.addOption(worldOption);
    parser.addOption(oscarPortOption);
    parser.addOption(mrimPortOption);
    parser.process(application);

    QTextStream err(stderr);
    std::optional<quint16> const oscarPort = portOption(parser, oscarPortOption);
    std::optional<quint16> const mrimPort = portOption(parser, mrimPortOption);
    if (!oscarPort || !mrimPort) {
        err << "zyl-sandbox: not a port: " << parser.value(oscarPort ? mrimPortOption : oscarPortOption) << '\n';
        return 2;
    }

    QFile file(parser.value(worldOption));
    if (!file.open(QIODevice::ReadOnly)) {
        err << "zyl-sandbox: cannot read " << file.fileName() << '\n';
        return 1;
    }
    World world = World::fromJson(file.readAll());
    LoginServer login(world);
    BosServer bos(world, login);
    if (!login.listen(*oscarPort) || !bos.listen()) {
        err << "zyl-sandbox: cannot listen for OSCAR\n";
        return 1;
    }
    login.setBosAddress(bos.address());
    NSandbox::NMrim::CMrimStandIn mrim;
    if (!mrim.listen(*mrimPort)) {
        err << "zyl-sandbox: MRIM cannot listen on port " << *mrimPort << '\n';
        return 1;
    }

    QTextStream out(stdout);
    out << "oscar login " << login.address() << '\n'
        << "oscar bos " << bos.address() << '\n'
        << "mrim " << mrim.address() << '\n';
    out.flush();
    return application.exec();
}
