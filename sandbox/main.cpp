// zyl-sandbox: the stand-in servers on loopback, so that the program can be
// used end to end on one machine. One line per listener names its address.
#include "bosserver.h"
#include "loginserver.h"
#include "world.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

using namespace sandbox::oscar;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Stand-in servers on 127.0.0.1."));
    parser.addHelpOption();
    QCommandLineOption const worldOption(QStringLiteral("world"), QStringLiteral("The world to serve (JSON)."),
        QStringLiteral("file"), QStringLiteral(ZYL_SANDBOX_DEFAULT_WORLD));
    QCommandLineOption const oscarPortOption(QStringLiteral("oscar-port"),
        QStringLiteral("Port of the OSCAR login server; 0 takes a free one."), QStringLiteral("port"),
        QStringLiteral("5190"));
    parser.addOption(worldOption);
    parser.addOption(oscarPortOption);
    parser.process(application);

    QTextStream err(stderr);
    QFile file(parser.value(worldOption));
    if (!file.open(QIODevice::ReadOnly)) {
        err << "zyl-sandbox: cannot read " << file.fileName() << '\n';
        return 1;
    }
    World world = World::fromJson(file.readAll());
    LoginServer login(world);
    BosServer bos(world, login);
    bool portRead = false;
    quint16 const oscarPort = parser.value(oscarPortOption).toUShort(&portRead);
    if (!portRead || !login.listen(oscarPort) || !bos.listen()) {
        err << "zyl-sandbox: cannot listen for OSCAR\n";
        return 1;
    }
    login.setBosAddress(bos.address());

    QTextStream out(stdout);
    out << "oscar login " << login.address() << '\n' << "oscar bos " << bos.address() << '\n';
    out.flush();
    return application.exec();
}
