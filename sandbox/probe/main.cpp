// signon-probe: signs one account on at an OSCAR or MRIM login server
// through the staged plug-in of its protocol and prints every call the
// account hears, one a line. It may then send one message and wait for
// messages, so that two probes can chat. It knows no stand-in: it may be
// pointed at any server of the protocol.
#include "network/fakes/recording_account.h"
#include <zyl/protocol/iconnection.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QPluginLoader>
#include <QTextCodec>
#include <QTextStream>
#include <QTimer>

#include <memory>

namespace {

// kExitUsage is returned before the sign-on starts: for missing options, a library that does not
// load, a signature without a protocol, or no connection. The other codes are handed to
// application.exit() and come back as the result of exec().
constexpr int kExitReady = 0;
constexpr int kExitOffline = 1;
constexpr int kExitTimeout = 2;
constexpr int kExitUsage = 3;
constexpr int kExitNotSent = 4;
// The two cookies differ so that an error answering the message can be told from one answering the
// sign-on.
constexpr quint64 kProbeSignOnCookie = 1;
constexpr quint64 kProbeMessageCookie = 2;
constexpr int kReadyState = 5;
constexpr int kOfflineState = 1;

// The staged plug-in library that serves a protocol signature.
QString pluginFor(QString const& a_signature)
{
    return QStringLiteral(ZYL_PROBE_PLUGIN_DIR "/")
        + (a_signature == QLatin1String("mailru://") ? QStringLiteral("libmrim.so") : QStringLiteral("liboscar.so"));
}

// "message <from> <text>": the text decoded in the character set it came with.
QString messageLine(AccountCall const& a_call)
{
    // value() gives an invalid QVariant for a missing argument, and that converts to an empty
    // hash, so a call with too few arguments prints empty fields instead of failing.
    QVariantHash const message = a_call.arguments.value(1).toHash();
    // codecForName() gives null for a name Qt does not know; the bytes are then read as UTF-8.
    QTextCodec const* const codec = QTextCodec::codecForName(message.value(QStringLiteral("charset")).toByteArray());
    QByteArray const bytes = message.value(QStringLiteral("msgText")).toByteArray();
    QString text = codec ? codec->toUnicode(bytes) : QString::fromUtf8(bytes);
    // Both places are filled by one arg() call: with two chained calls, a "%2" inside the first
    // value would be taken for a placeholder. Zero characters are dropped so that the printed line
    // does not contain any.
    return QStringLiteral("message %1 %2").arg(a_call.arguments.value(0).toString(), text.remove(QChar(0)));
}

// The text as the kernel hands a message over: plain text if the connection
// takes it, else HTML, in the format's character set without a byte-order
// mark.
QHash<QString, QVariant> messageRecord(IConnection const* a_connection, QString const& a_text)
{
    // The keys are the formats the connection takes and the values the names of their character
    // sets.
    QHash<QString, QByteArray> const formats = a_connection->mimeTypes();
    bool const plain = formats.contains(QStringLiteral("text/plain"));
    QString const format = plain ? QStringLiteral("text/plain") : QStringLiteral("text/html");
    // UTF-8 stands in only when the format is missing from the hash, as when the connection lists
    // neither plain text nor HTML.
    QTextCodec* const codec = QTextCodec::codecForName(formats.value(format, "UTF-8"));
    // Escaping keeps typed markup literal: "a < b" goes out as "a &lt; b" in HTML, but unchanged
    // as plain text.
    QString const body = plain ? a_text : a_text.toHtmlEscaped();
    if (!codec)
        return { { format, body.toUtf8() } };
    // A plain fromUnicode() of a UTF-16 codec would put a byte-order mark first; IgnoreHeader
    // prevents it. makeEncoder() passes ownership to the caller, hence the unique_ptr.
    std::unique_ptr<QTextEncoder> const encoder(codec->makeEncoder(QTextCodec::IgnoreHeader));
    return { { format, encoder->fromUnicode(body) } };
}

// "state 5", "error 4", "message ...", else the call as the recorder writes it.
QString lineOf(AccountCall const& a_call)
{
    if (a_call.name == QLatin1String("onMessageReceived"))
        return messageLine(a_call);
    if (a_call.name == QLatin1String("onStateChanged") && !a_call.arguments.isEmpty())
        return QStringLiteral("state %1").arg(a_call.arguments.first().toInt());
    // Of the two arguments the first is the cookie, which main() compares, and the second the
    // error code printed here. A call of another shape falls through to the recorder's own text.
    if (a_call.name == QLatin1String("onError") && a_call.arguments.size() == 2)
        return QStringLiteral("error %1").arg(a_call.arguments.at(1).toInt());
    return a_call.text();
}

} // namespace

// Everything up to setStatus() is preparation that can fail with kExitUsage. After that the work
// is done by callbacks: afterCall prints each call, sends the message at the ready state, counts
// what arrives and ends the event loop with the exit code.
int main(int argc, char** argv)
{
    // The plug-in makes its icons: a screen is not needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform plug-in is chosen while this object is built, so the variable has to be set
    // before it. A value from the caller's environment is left alone.
    QGuiApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Signs an account on at an OSCAR or MRIM server."));
    parser.addHelpOption();
    QCommandLineOption const server(
        QStringLiteral("server"), QStringLiteral("Login server host."), QStringLiteral("host"));
    QCommandLineOption const port(QStringLiteral("port"), QStringLiteral("Login server port."), QStringLiteral("port"));
    QCommandLineOption const uin(QStringLiteral("uin"), QStringLiteral("Account uin."), QStringLiteral("uin"));
    QCommandLineOption const password(
        QStringLiteral("password"), QStringLiteral("Account password."), QStringLiteral("password"));
    QCommandLineOption const protocol(QStringLiteral("protocol"), QStringLiteral("icq://, aim:// or mailru://."),
        QStringLiteral("signature"), QStringLiteral("icq://"));
    QCommandLineOption const plugin(QStringLiteral("plugin"),
        QStringLiteral("The plug-in library, else the staged one of the protocol."), QStringLiteral("file"));
    QCommandLineOption const images(QStringLiteral("images"), QStringLiteral("The plug-in's image folder."),
        QStringLiteral("folder"), QStringLiteral(ZYL_PROBE_IMAGES));
    QCommandLineOption const timeout(QStringLiteral("timeout"), QStringLiteral("Seconds to wait for the sign-on."),
        QStringLiteral("seconds"), QStringLiteral("90"));
    QCommandLineOption const sendTo(QStringLiteral("send"),
        QStringLiteral("Once signed on, send --text to this uin, and wait for the server to take it."),
        QStringLiteral("uin"));
    QCommandLineOption const text(
        QStringLiteral("text"), QStringLiteral("The text --send sends."), QStringLiteral("text"));
    QCommandLineOption const receive(QStringLiteral("receive"),
        QStringLiteral("Stay signed on until this many messages have come."), QStringLiteral("count"),
        QStringLiteral("0"));
    parser.addOptions({ server, port, uin, password, protocol, plugin, images, timeout, sendTo, text, receive });
    // Ends the process itself after --help or an unknown option, so the code below sees only
    // options that were parsed.
    parser.process(application);

    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!parser.isSet(server) || !parser.isSet(uin)) {
        err << "signon-probe: --server and --uin are needed\n";
        return kExitUsage;
    }
    // An explicit --plugin replaces only the library; --protocol still picks the protocol inside
    // it.
    QString const library = parser.isSet(plugin) ? parser.value(plugin) : pluginFor(parser.value(protocol));
    QPluginLoader loader(library);
    // instance() loads the library and gives null on failure, and qobject_cast passes null
    // through, so the one check below covers both a failed load and a library with another
    // interface.
    auto* const protocols = qobject_cast<IProtocolPlugin*>(loader.instance());
    if (!protocols) {
        err << "signon-probe: cannot load " << library << ": " << loader.errorString() << '\n';
        return kExitUsage;
    }
    protocols->init(parser.value(images));
    IProtocol* const chosen = protocols->protocolBySignature(parser.value(protocol));
    if (!chosen) {
        err << "signon-probe: no protocol " << parser.value(protocol) << '\n';
        return kExitUsage;
    }

    // A value that is no number becomes 0, which means no message is waited for.
    int const awaited = parser.value(receive).toInt();
    int received = 0;
    // With nothing to send this part counts as done from the start. Without --send and --receive
    // the probe therefore exits at the ready state, as sent is true and 0 >= 0.
    bool sent = !parser.isSet(sendTo);
    // Exits with kExitReady once everything asked for has happened.
    auto const finishIfDone = [&] {
        // The two conditions may come true in either order. With --send and --receive 1, a message
        // that arrives before the acknowledgement raises received to 1 but does not exit;
        // onMessageSended then does.
        if (sent && received >= awaited)
            application.exit(kExitReady);
    };

    CAccountRecorder account;
    account.settingValues.insert(QStringLiteral("server"), parser.value(server));
    // Without a port the plug-in takes its protocol's usual one.
    if (parser.isSet(port))
        account.settingValues.insert(QStringLiteral("port"), parser.value(port).toInt());
    account.accountUin = parser.value(uin);
    account.accountPassword = parser.value(password);
    // Set before the connection is made, so that calls heard from then on are printed. It captures
    // the locals of main() by reference and must not be called after they are gone.
    account.afterCall = [&](AccountCall const& a_call) {
        out << lineOf(a_call) << '\n';
        // QTextStream buffers its output; without the flush a script reading through a pipe would
        // see the lines late.
        out.flush();
        if (a_call.name == QLatin1String("onStateChanged") && !a_call.arguments.isEmpty()) {
            int const state = a_call.arguments.first().toInt();
            if (state == kReadyState && !sent) {
                // Sending does not itself set sent: that waits for onMessageSended, so the
                // finishIfDone() below does not count the message as delivered yet.
                account.connection->sendMessage(
                    parser.value(sendTo), messageRecord(account.connection, parser.value(text)), kProbeMessageCookie);
            }
            if (state == kReadyState)
                finishIfDone();
            else if (state == kOfflineState)
                application.exit(kExitOffline);
        } else if (a_call.name == QLatin1String("onMessageSended")) {
            sent = true;
            finishIfDone();
        } else if (a_call.name == QLatin1String("onMessageReceived")) {
            ++received;
            finishIfDone();
        } else if (a_call.name == QLatin1String("onError")
            && a_call.arguments.value(0).toULongLong() == kProbeMessageCookie) {
            // Errors with another cookie are only printed; if the sign-on fails, the offline state
            // or the timeout ends the run.
            application.exit(kExitNotSent);
        }
    };
    account.connection = chosen->createNewConnection(&account);
    if (!account.connection) {
        err << "signon-probe: the protocol made no connection\n";
        return kExitUsage;
    }
    // The timer is not stopped at the ready state, so the limit covers sending and receiving too.
    // The default of 90 becomes 90 * 1000 = 90000 ms.
    QTimer::singleShot(parser.value(timeout).toInt() * 1000, &application, [&] {
        out << "timeout\n";
        application.exit(kExitTimeout);
    });
    account.connection->setStatus(ContactStatus::Online, kProbeSignOnCookie);
    int const result = application.exec();
    // Cleared before destroy(), so that calls the connection makes while closing are neither
    // printed nor acted on. The account itself has to outlive the connection, which was given its
    // address.
    account.afterCall = nullptr;
    account.connection->destroy();
    return result;
}
