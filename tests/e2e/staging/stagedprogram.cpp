/*
 * Builds what an end-to-end run needs: an installation in a folder of its own, a running sandbox,
 * a settings file, and the environment and arguments to start the program with. The sandbox picks
 * its ports itself and prints them, so its constructor reads them back from the log. writeSettings
 * copies the service's port and certificate file from the CSandbox, which therefore has to be up
 * before the settings are written.
 */
#include "stagedprogram.h"

#include <QDir>
#include <QDirIterator>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>

namespace NEndToEnd {

namespace {

constexpr int kSandboxStartMs = 20000;
constexpr int kSandboxStopMs = 5000;
constexpr int kSandboxPollMs = 50;

// A hard link where the file system allows one: the program finds its
// plug-ins and pictures beside the path it was started from.
bool place(QString const& a_from, QString const& a_to)
{
    // The error_code overload reports a failure instead of throwing, for example when the two
    // paths lie on different file systems; the copy is tried then. Neither way overwrites, so an
    // existing a_to gives false.
    std::error_code error;
    std::filesystem::create_hard_link(a_from.toStdString(), a_to.toStdString(), error);
    return !error || QFile::copy(a_from, a_to);
}

QString captured(QString const& a_text, QString const& a_pattern, int a_group)
{
    return QRegularExpression(a_pattern, QRegularExpression::MultilineOption).match(a_text).captured(a_group);
}

} // namespace

// A file that cannot be opened gives the same empty array as an empty one. The sandbox's start
// loop relies on this while the log does not exist yet.
QByteArray contentOf(QString const& a_path)
{
    QFile file(a_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString prepareInstallation(QString const& a_root)
{
    // The folder must not hold an earlier installation: place and QFile::link both fail on a
    // target that exists, and one failure makes the returned path empty.
    QDir const root(a_root);
    if (!root.mkpath(QStringLiteral("bin")) || !root.mkpath(QStringLiteral("lib/zyl")))
        return QString();
    bool placed = place(QStringLiteral(ZYL_MESSENGER), root.filePath(QStringLiteral("bin/messenger")));
    // The plug-ins and the libraries of the plug-in folder's own folders.
    QDir const plugins(QStringLiteral(ZYL_STAGE_DIR "/lib/zyl"));
    for (QDirIterator it(plugins.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QString const target = root.filePath(QStringLiteral("lib/zyl/") + plugins.relativeFilePath(it.next()));
        // next() above has moved the iterator, so filePath() is the same entry: "sub/x.so" of the
        // staged folder lands in "lib/zyl/sub/x.so", its folder made first. With placed as the
        // last operand, the remaining files are still placed after a failure, and the failure is
        // kept.
        placed = root.mkpath(QFileInfo(target).path()) && place(it.filePath(), target) && placed;
    }
    placed = place(QStringLiteral(ZYL_PROGRAM_DRIVER), root.filePath(QStringLiteral("lib/zyl/programdriver.so")))
        && placed;
    placed = QFile::link(QStringLiteral(ZYL_STAGE_DIR "/share"), root.filePath(QStringLiteral("share"))) && placed;
    return placed ? root.filePath(QStringLiteral("bin/messenger")) : QString();
}

CSandbox::CSandbox(
    QString const& a_certificates, QStringList const& a_arguments, QString const& a_log, QString const& a_oscarPort)
{
    // The redirection has to be set before start(). It truncates the file, so the port lines of an
    // earlier run in the same log cannot be taken for this one's.
    m_process.setStandardOutputFile(a_log);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral(ZYL_SANDBOX),
        QStringList { QStringLiteral("--oscar-port"), a_oscarPort, QStringLiteral("--mrim-login-port"),
            QStringLiteral("0"), QStringLiteral("--mrim-port"), QStringLiteral("0"), QStringLiteral("--service-port"),
            QStringLiteral("0"), QStringLiteral("--http-port"), QStringLiteral("0"),
            QStringLiteral("--service-certificates"), a_certificates, QStringLiteral("--service-store"),
            QFileInfo(a_certificates).dir().filePath(QStringLiteral("service")) }
            + a_arguments);
    QElapsedTimer clock;
    clock.start();
    // start() returns before the program runs, with the state already Starting, so the loop is
    // entered. It ends early when the process cannot start or exits, and otherwise gives up after
    // 20 seconds.
    while (m_process.state() != QProcess::NotRunning && clock.elapsed() < kSandboxStartMs) {
        QString const out = QString::fromUtf8(contentOf(a_log));
        QString const oscar = captured(out, QStringLiteral("^oscar login 127\\.0\\.0\\.1:(\\d+)$"), 1);
        QString const service = captured(out, QStringLiteral("^zyl service 127\\.0\\.0\\.1:(\\d+) ca (.*)$"), 1);
        // The three fields are set together, once both lines are in the log. A caller thus finds
        // either all of them filled or all of them empty.
        if (!oscar.isEmpty() && !service.isEmpty()) {
            oscarPort = oscar;
            servicePort = service;
            caFile = captured(out, QStringLiteral("^zyl service 127\\.0\\.0\\.1:(\\d+) ca (.*)$"), 2);
            return;
        }
        // Serves as the pause between two looks at the log: up to 50 ms, but cut short when the
        // process ends.
        m_process.waitForFinished(kSandboxPollMs);
    }
}

CSandbox::~CSandbox()
{
    // Asks the sandbox to end and gives it 5 seconds before killing it. The last wait collects a
    // killed process and returns at once when it has already finished.
    m_process.terminate();
    if (!m_process.waitForFinished(kSandboxStopMs))
        m_process.kill();
    m_process.waitForFinished();
}

namespace {

// Sets a text setting of a settings file's group, made when missing; the
// file's other settings stay.
void setTextSetting(QDomDocument& a_document, QString const& a_group, QString const& a_name, QString const& a_text)
{
    // QDom elements are handles to shared nodes, so changes made through root and group are
    // changes of a_document.
    QDomElement root = a_document.documentElement();
    QDomElement group;
    for (QDomElement at = root.firstChildElement(QStringLiteral("group")); !at.isNull() && group.isNull();
         at = at.nextSiblingElement(QStringLiteral("group")))
        if (at.attribute(QStringLiteral("name")) == a_group)
            group = at;
    if (group.isNull()) {
        group = root.appendChild(a_document.createElement(QStringLiteral("group"))).toElement();
        group.setAttribute(QStringLiteral("name"), a_group);
    }
    QDomElement setting;
    for (QDomElement at = group.firstChildElement(QStringLiteral("setting")); !at.isNull() && setting.isNull();
         at = at.nextSiblingElement(QStringLiteral("setting")))
        if (at.firstChildElement(QStringLiteral("name")).text() == a_name)
            setting = at;
    // The old setting is removed whole, whatever type its value had, and a new one is appended at
    // the end of the group. Writing the same name again therefore replaces the setting instead of
    // adding a second.
    if (!setting.isNull())
        group.removeChild(setting);
    setting = group.appendChild(a_document.createElement(QStringLiteral("setting"))).toElement();
    setting.appendChild(a_document.createElement(QStringLiteral("name")))
        .appendChild(a_document.createTextNode(a_name));
    setting.appendChild(a_document.createElement(QStringLiteral("value")))
        .appendChild(a_document.createElement(QStringLiteral("string")))
        .appendChild(a_document.createTextNode(a_text));
}

} // namespace

bool writeSettings(QString const& a_home, QString const& a_login, CSandbox const& a_sandbox)
{
    if (!QDir().mkpath(a_home + QStringLiteral("/.ZYL")))
        return false;
    QFile settings(a_home + QStringLiteral("/.ZYL/local_setting.xml"));
    // What an earlier run of the program stored stays.
    QDomDocument document;
    // A missing file and one that is not well-formed XML both start from an empty root element,
    // which setTextSetting needs to append its groups to.
    if (!settings.open(QIODevice::ReadOnly) || !document.setContent(&settings))
        document.setContent(QStringLiteral("<settings/>"));
    // QFile refuses to open a file that is still open, so the reading has to be closed before the
    // truncating open below.
    settings.close();
    setTextSetting(document, QStringLiteral("startup"), QStringLiteral("default login"), a_login);
    setTextSetting(document, QStringLiteral("startup"), QStringLiteral("default protocolId"), QStringLiteral("icq://"));
    setTextSetting(document, QStringLiteral("zyl server"), QStringLiteral("server port"), a_sandbox.servicePort);
    setTextSetting(document, QStringLiteral("zyl server"), QStringLiteral("server ca file"), a_sandbox.caFile);
    return settings.open(QIODevice::WriteOnly | QIODevice::Truncate) && settings.write(document.toByteArray(1)) > 0;
}

QProcessEnvironment driverEnvironment(QString const& a_home, QString const& a_output, QString const& a_scenario)
{
    // Starts from the tests' own environment, so that PATH and the display stay; insert replaces a
    // variable of the same name, such as the HOME of whoever runs the tests.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), a_home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("ZYL_E2E_OUTPUT"), a_output);
    environment.insert(QStringLiteral("ZYL_E2E_SCENARIO"), a_scenario);
    // No credential store answers: the program must keep the password
    // nowhere.
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + a_home + "/no-bus");
    return environment;
}

QStringList loggingArguments(QString const& a_log, int a_level)
{
    return { QStringLiteral("-logger"), QStringLiteral("-loglevel"), QString::number(a_level), QStringLiteral("-file"),
        a_log };
}

} // namespace NEndToEnd
