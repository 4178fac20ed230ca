// zyl-sandbox: the stand-in servers on loopback, so that the program can be
// used end to end on one machine. One line per listener names its address.
#include "bosserver.h"
#include "faultrelay.h"
#include "generatedworld.h"
#include "http/httpstandin.h"
#include "iconserver.h"
#include "loginserver.h"
#include "mrim/mrimgeneratedworld.h"
#include "mrim/mrimloginserver.h"
#include "mrim/mrimstandin.h"
#include "mrim/mrimworld.h"
#include "oftproxy.h"
#include "oscarfilebots.h"
#include "restlessusers.h"
#include "world.h"
#include "zylservice/servicecertificates.h"
#include "zylservice/servicestore.h"
#include "zylservice/zylservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>

#include <optional>
#include <utility>

using namespace sandbox::oscar;

namespace {

constexpr quint16 kOscarLoginPort = 5190;
// The MRIM login server is where the program looks for it; it names the
// MRIM server, which may then sit anywhere.
constexpr quint16 kMrimLoginPort = 2042;
// Zero lets the system pick a free port; the MRIM login server passes on the one it took.
constexpr quint16 kMrimPort = 0;
// Where the program looks for the Zyl service over TLS.
constexpr quint16 kServicePort = 8001;
// The MRIM picture server, where the program looks for it.
constexpr quint16 kHttpPort = 8042;

// Reads an option's value as a port, or gives nothing when it is not a number, is negative or is
// above 65535: "5190" gives 5190, "70000" and "abc" give nothing. Zero passes, since it asks for a
// free port.
std::optional<quint16> portOption(QCommandLineParser const& a_parser, QCommandLineOption const& a_option)
{
    bool read = false;
    uint const port = a_parser.value(a_option).toUInt(&read);
    if (!read || port > 0xFFFF)
        return std::nullopt;
    return quint16(port);
}

struct NamedFault
{
    char const* name;
    NSandbox::Fault fault;
};

NamedFault const kFaults[] = { { "none", NSandbox::Fault::None }, { "drop", NSandbox::Fault::Drop },
    { "silent", NSandbox::Fault::Silent }, { "garbage", NSandbox::Fault::Garbage } };

// Looks the word up in kFaults by exact match, case included, so "Drop" is unknown. A new fault
// needs a row in that table before the command line accepts it.
std::optional<NSandbox::Fault> faultNamed(QString const& a_name)
{
    for (NamedFault const& known : kFaults) {
        if (a_name == QLatin1String(known.name))
            return known.fault;
    }
    return std::nullopt;
}

// Writes two bytes for each UTF-16 unit, the high one first, with no byte order mark: "A" becomes
// 00 41. A character beyond U+FFFF is two units and so takes four bytes.
QByteArray utf16BigEndian(QString const& a_text)
{
    QByteArray bytes;
    for (QChar const unit : a_text) {
        bytes.append(char(unit.unicode() >> 8));
        bytes.append(char(unit.unicode() & 0xFF));
    }
    return bytes;
}

// The service's bots and identities of the world file's "zylService":
// {"bots": [{"login", "network"}], "identities": [[{"login", "network"}]]}.
// A bot of the network "icq" writes through the OSCAR world.
void setUpService(NSandbox::CZylService& a_service, QByteArray const& a_json, BosServer& a_bos)
{
    // With exceptions turned off, text that does not parse gives a discarded value. That is no
    // object, so the section is skipped and the service keeps the bots and identities it had.
    nlohmann::json const world = nlohmann::json::parse(a_json.toStdString(), nullptr, false);
    if (world.is_object() && world.contains("zylService") && world["zylService"].is_object()) {
        nlohmann::json const& service = world["zylService"];
        // The world's bots replace the whole list, while its identities are appended to those
        // already there.
        if (service.contains("bots") && service["bots"].is_array())
            a_service.options.bots = service["bots"];
        if (service.contains("identities") && service["identities"].is_array()) {
            for (nlohmann::json const& identity : service["identities"])
                a_service.options.identities.append(identity);
        }
    }
    a_service.options.history.startIdsAt(NSandbox::CServiceHistory::firstIdOfRunAt(QDateTime::currentSecsSinceEpoch()));
    // The closure keeps a reference to a_bos, so the BosServer has to outlive the service. main()
    // declares it first, which destroys it last.
    a_service.options.deliver
        = [&a_bos](nlohmann::json const& a_bot, nlohmann::json const& a_contact, QString const& a_text) {
              // The contact's network decides here. A missing key reads as an empty string, so a
              // contact without a network is passed over too.
              if (a_contact.value("network", std::string()) != "icq")
                  return;
              a_bos.messaging().injectText(QString::fromStdString(a_bot.value("login", std::string())),
                  QString::fromStdString(a_contact.value("login", std::string())), utf16BigEndian(a_text));
          };
}

} // namespace

// Checks the options first, then sets the servers up in order of need: a login server is told the
// address of its main server once that one listens. Returns 2 for a bad option value and 1 when
// the world file, a required port or the certificates cannot be had. The icons, the file proxy,
// the pictures and the stored service data may fail, and the rest goes on. The servers are locals,
// so they live until exec() has returned.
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
    QCommandLineOption const servicePortOption(QStringLiteral("service-port"),
        QStringLiteral("Port of the Zyl service (TLS); 0 takes a free one."), QStringLiteral("port"),
        QString::number(kServicePort));
    QCommandLineOption const certificatesOption(QStringLiteral("service-certificates"),
        QStringLiteral("Folder of the service's CA and certificate, made when missing."), QStringLiteral("folder"),
        QDir::home().filePath(QStringLiteral(".zyl-sandbox/certificates")));
    QCommandLineOption const storeOption(QStringLiteral("service-store"),
        QStringLiteral("Folder where the Zyl service keeps what it is given (identities, settings, history) across "
                       "runs."),
        QStringLiteral("folder"), QDir::home().filePath(QStringLiteral(".zyl-sandbox/service")));
    parser.addOption(worldOption);
    parser.addOption(servicePortOption);
    parser.addOption(certificatesOption);
    parser.addOption(storeOption);
    parser.addOption(oscarPortOption);
    parser.addOption(mrimLoginPortOption);
    parser.addOption(mrimPortOption);
    QCommandLineOption const httpPortOption(QStringLiteral("http-port"),
        QStringLiteral("Port of the MRIM picture server; 0 takes a free one."), QStringLiteral("port"),
        QString::number(kHttpPort));
    parser.addOption(httpPortOption);
    QCommandLineOption const contactsOption(QStringLiteral("contacts"),
        QStringLiteral("Serve a generated world: the ICQ account 100100 (password demo100) and the MRIM account "
                       "demo@mail.ru (password demo), each with this many contacts."),
        QStringLiteral("count"));
    parser.addOption(contactsOption);
    QCommandLineOption const faultOption(QStringLiteral("fault"),
        QStringLiteral("What the OSCAR and MRIM servers do to each connection after --fault-after packets: "
                       "none, drop, silent or garbage."),
        QStringLiteral("fault"), QStringLiteral("none"));
    QCommandLineOption const faultAfterOption(QStringLiteral("fault-after"),
        QStringLiteral("The packets a connection gets before its fault."), QStringLiteral("packets"),
        QStringLiteral("20"));
    QCommandLineOption const faultConnectionsOption(QStringLiteral("fault-connections"),
        QStringLiteral("How many connections, the first ones, get the fault; every one when not given."),
        QStringLiteral("count"), QStringLiteral("-1"));
    parser.addOption(faultOption);
    parser.addOption(faultAfterOption);
    parser.addOption(faultConnectionsOption);
    // Prints and ends the process itself on --help or an unknown option, so every option has to be
    // added above.
    parser.process(application);

    QTextStream err(stderr);
    // The slots follow portOptions, and the binding after the loop names them in the same order. A
    // new port has to take the same position in both, and the size and the loop's bound have to
    // grow with it.
    std::optional<quint16> ports[5];
    QCommandLineOption const* const portOptions[]
        = { &oscarPortOption, &mrimLoginPortOption, &mrimPortOption, &servicePortOption, &httpPortOption };
    for (int index = 0; index < 5; ++index) {
        ports[index] = portOption(parser, *portOptions[index]);
        if (!ports[index]) {
            err << "zyl-sandbox: not a port: " << parser.value(*portOptions[index]) << '\n';
            return 2;
        }
    }
    auto const [oscarPort, mrimLoginPort, mrimPort, servicePort, httpPort] = ports;
    std::optional<NSandbox::Fault> const fault = faultNamed(parser.value(faultOption));
    bool faultAfterRead = false;
    int const faultAfter = parser.value(faultAfterOption).toInt(&faultAfterRead);
    bool faultConnectionsRead = false;
    int const faultConnections = parser.value(faultConnectionsOption).toInt(&faultConnectionsRead);
    // A negative number of packets is refused. A negative number of connections is how every
    // connection is meant, so there only the reading is checked.
    if (!fault || !faultAfterRead || faultAfter < 0 || !faultConnectionsRead) {
        err << "zyl-sandbox: not a fault: " << parser.value(faultOption) << " after " << parser.value(faultAfterOption)
            << '\n';
        return 2;
    }
    bool contactsRead = false;
    // When the option is not given its value is empty and does not read as a number, so
    // contactsRead counts only if it is set. Zero is allowed, and the most is 3 * 0xFFFE, or
    // 196602.
    int const contacts = parser.value(contactsOption).toInt(&contactsRead);
    if (parser.isSet(contactsOption) && (!contactsRead || contacts < 0 || contacts > NSandbox::kMaxGeneratedContacts)) {
        err << "zyl-sandbox: not a number of contacts: " << parser.value(contactsOption) << '\n';
        return 2;
    }

    QByteArray json;
    QDir pictureFolder;
    // --contacts wins over --world, whose file is then not read. Either way the same bytes feed
    // the OSCAR world, the MRIM world and the service.
    if (parser.isSet(contactsOption)) {
        json = NSandbox::generatedWorld(contacts);
    } else {
        QFile file(parser.value(worldOption));
        if (!file.open(QIODevice::ReadOnly)) {
            err << "zyl-sandbox: cannot read " << file.fileName() << '\n';
            return 1;
        }
        json = file.readAll();
        // The world's pictures are named from its own folder.
        pictureFolder = QFileInfo(file).dir();
    }
    World world = World::fromJson(json, pictureFolder);
    LoginServer login(world);
    BosServer bos(world, login);
    // Only the login server's port is an option; the other address reaches the clients through
    // setBosAddress() below.
    if (!login.listen(*oscarPort) || !bos.listen()) {
        err << "zyl-sandbox: cannot listen for OSCAR\n";
        return 1;
    }
    // The faults sit between the clients and the servers they stay with.
    NSandbox::CFaultRelay bosRelay(NSandbox::kOscarFraming, *fault, faultAfter);
    // Each relay keeps its own count of connections, so a value of 1 breaks the first OSCAR
    // connection and the first MRIM one.
    bosRelay.setFaultyConnections(faultConnections);
    if (*fault != NSandbox::Fault::None) {
        if (!bosRelay.listen(QHostAddress::LocalHost, bos.port())) {
            err << "zyl-sandbox: cannot listen for the OSCAR fault relay\n";
            return 1;
        }
        // Clients are sent to the relay in place of the server. Its port is known only after
        // listen(), hence the order.
        login.setBosAddress(bosRelay.address());
    } else {
        login.setBosAddress(bos.address());
    }
    // Named objects, because temporaries would be destroyed at the end of their statements, before
    // the event loop starts.
    NSandbox::CRestlessUsers const restless(world, bos.messaging());
    NSandbox::COscarFileBots const oscarFileBots(world, bos.messaging());
    // Transfers that cannot connect straight meet at the rendezvous proxy,
    // on the address the program looks for it; taken before the icons'.
    sandbox::oftproxy::OftProxy fileProxy;
    bool const fileProxyListens = fileProxy.listen(QHostAddress(QStringLiteral("127.0.0.2")));
    // Buddy icons need port 5190 of an address of their own; without one
    // the rest still runs.
    IconServer icons(world);
    // The icon server is made known to bos only if it listens, so that clients are not pointed at
    // an address where nothing answers.
    bool const iconsListen = icons.listenOnFreeLoopback();
    if (iconsListen)
        bos.setIconServer(&icons);
    NSandbox::NMrim::CMrimStandIn mrim;
    NSandbox::NMrim::MrimWorld mrimWorld = NSandbox::NMrim::MrimWorld::fromJson(json);
    // generatedWorld() writes ICQ accounts only, so the MRIM account is added here.
    if (parser.isSet(contactsOption))
        NSandbox::NMrim::addGeneratedMrimUser(mrimWorld, contacts);
    // mrimWorld has been moved from after this; later code reads the world through mrim.world().
    mrim.setWorld(std::move(mrimWorld));
    NSandbox::NMrim::CMrimLoginServer mrimLogin;
    // If the first listen() fails the second is not tried, so the message names both ports and not
    // the one at fault.
    if (!mrim.listen(*mrimPort) || !mrimLogin.listen(*mrimLoginPort)) {
        err << "zyl-sandbox: MRIM cannot listen on port " << *mrimPort << " or " << *mrimLoginPort << '\n';
        return 1;
    }
    NSandbox::CFaultRelay mrimRelay(NSandbox::kMrimFraming, *fault, faultAfter);
    mrimRelay.setFaultyConnections(faultConnections);
    if (*fault != NSandbox::Fault::None) {
        if (!mrimRelay.listen(QHostAddress::LocalHost, mrim.port())) {
            err << "zyl-sandbox: cannot listen for the MRIM fault relay\n";
            return 1;
        }
        mrimLogin.setServerAddress(mrimRelay.address());
    } else {
        mrimLogin.setServerAddress(mrim.address());
    }
    // Without its port the pictures are missing and the rest still runs.
    NSandbox::NHttp::CHttpStandIn pictures;
    // A user without an avatar gets no entry, and a request for that picture is answered with 404.
    for (NSandbox::NMrim::MrimUser const& user : mrim.world().users) {
        if (!user.avatar.isEmpty())
            pictures.setPicture(user.address, user.avatar);
    }
    bool const picturesListen = pictures.listen(*httpPort);

    NSandbox::CServiceCertificates const certificates(parser.value(certificatesOption));
    if (!certificates.error().isEmpty()) {
        err << "zyl-sandbox: service certificates: " << certificates.error() << '\n';
        return 1;
    }
    NSandbox::CZylService service(NSandbox::CZylService::Transport::Tls);
    service.setCertificate(certificates.serverCertificate(), certificates.serverKey());
    // Comes before the load, so that store.load() works on options that already hold the world's
    // bots and identities.
    setUpService(service, json, bos);
    NSandbox::CServiceStore const store(parser.value(storeOption));
    QString const storeError = store.load(service.options);
    if (!storeError.isEmpty())
        err << "zyl-sandbox: the Zyl service starts afresh: " << storeError << '\n';
    // Written once the request's answer changed what is kept; pings change
    // nothing.
    QTimer saving;
    // At interval zero the timer fires once control is back in the event loop. Requests that
    // arrive before that restart it and share a single save.
    saving.setSingleShot(true);
    saving.setInterval(0);
    QObject::connect(&saving, &QTimer::timeout, [&store, &service, &err] {
        QString const error = store.save(service.options);
        // Qt::endl also flushes; with a bare line feed the message could sit in the buffer for as
        // long as the program runs.
        if (!error.isEmpty())
            err << "zyl-sandbox: the Zyl service cannot keep what it was given: " << error << Qt::endl;
    });
    QObject::connect(&service, &NSandbox::CZylService::requestReceived, [&service, &saving] {
        // The newest request is taken from the end of the list. constLast() needs a list that is
        // not empty, so the service has to record a request before it signals.
        if (service.allRequests().constLast().second.method != QLatin1String("zyl.test.ping"))
            saving.start();
    });
    // Started after the certificate, the options and the stored data are in place, so that the
    // first client already meets them.
    if (!service.start(*servicePort)) {
        err << "zyl-sandbox: the Zyl service cannot listen on port " << *servicePort << '\n';
        return 1;
    }

    QTextStream out(stdout);
    // These are the ports really taken, which matters where an option was 0. Under a fault they
    // still name the servers themselves; the relays that clients are sent to stand in the last
    // line.
    out << "oscar login " << login.address() << '\n'
        << "oscar bos " << bos.address() << '\n'
        << "mrim login " << mrimLogin.address() << '\n'
        << "mrim " << mrim.address() << '\n'
        << "zyl service 127.0.0.1:" << service.port() << " ca " << certificates.caFile() << '\n';
    if (iconsListen)
        out << "oscar icons " << icons.address() << '\n';
    if (picturesListen)
        out << "mrim pictures " << pictures.address() << '\n';
    else
        err << "zyl-sandbox: the MRIM picture server cannot listen on port " << *httpPort << '\n';
    if (fileProxyListens)
        out << "oscar file proxy " << fileProxy.address().toString() << ':' << fileProxy.port() << '\n';
    if (*fault != NSandbox::Fault::None)
        out << "fault " << parser.value(faultOption) << " after " << faultAfter << " packets: oscar bos "
            << bosRelay.address() << ", mrim " << mrimRelay.address() << '\n';
    // exec() does not return while the servers run, so without the flush the addresses could stay
    // in the buffer.
    out.flush();
    return application.exec();
}
