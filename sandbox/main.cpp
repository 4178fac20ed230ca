#include "mrim/mrimstandin.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr quint16 kMrimPort = 2042;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("The stand-in servers of the messenger, on 127.0.0.1."));
    options.addHelpOption();
    QCommandLineOption const mrimPort(QStringLiteral("mrim-port"),
        QStringLiteral("The MRIM server's port (0: any free one)."), QStringLiteral("N"), QString::number(kMrimPort));
    options.addOption(mrimPort);
    options.process(application);

    bool portRead = false;
    uint const port = options.value(mrimPort).toUInt(&portRead);
    QTextStream out(stdout);
    if (!portRead || port > 0xFFFF) {
        QTextStream(stderr) << "zyl-sandbox: not a port: " << options.value(mrimPort) << '\n';
        return 2;
    }
    NSandbox::NMrim::CMrimStandIn mrim;
    if (!mrim.listen(quint16(port))) {
        QTextStream(stderr) << "zyl-sandbox: MRIM cannot listen on port " << port << '\n';
        return 1;
    }
    out << "MRIM listening on " << mrim.address() << '\n';
    out.flush();
    return application.exec();
}
