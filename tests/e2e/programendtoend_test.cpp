#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <filesystem>

// The staged program as a user meets it, with its real plug-ins and the
// driver plug-in that plays the user, signed on to zyl-sandbox's demo world
// on free ports. The report, the pictures and both logs stay in the test's
// working folder for a look.
namespace {

QString const kLogin = QStringLiteral("100100");
QByteArray const kPassword = QByteArrayLiteral("demo100");
constexpr int kProgramLimitMs = 150000;
constexpr int kSandboxStartMs = 20000;
// Past the sign-on's packets, so that the drop comes as the user chats.
constexpr int kPacketsBeforeTheDrop = 60;

QByteArray contentOf(QString const& a_path)
{
    QFile file(a_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool place(QString const& a_from, QString const& a_to)
{
    std::error_code error;
    std::filesystem::create_hard_link(a_from.toStdString(), a_to.toStdString(), error);
    return !error || QFile::copy(a_from, a_to);
}

// The program beside its staged plug-ins and pictures, with the driver.
QString prepareInstallation(QString const& a_root)
{
    QDir const root(a_root);
    for (char const* folder : { "bin", "lib/zyl" })
        EXPECT_TRUE(root.mkpath(QLatin1String(folder)));
    EXPECT_TRUE(place(QStringLiteral(ZYL_MESSENGER), root.filePath(QStringLiteral("bin/messenger"))));
    QDir const plugins(QStringLiteral(ZYL_STAGE_DIR "/lib/zyl"));
    for (QString const& plugin : plugins.entryList(QDir::Files))
        EXPECT_TRUE(place(plugins.filePath(plugin), root.filePath(QStringLiteral("lib/zyl/") + plugin)));
    EXPECT_TRUE(place(QStringLiteral(ZYL_PROGRAM_DRIVER), root.filePath(QStringLiteral("lib/zyl/programdriver.so"))));
    EXPECT_TRUE(QFile::link(QStringLiteral(ZYL_STAGE_DIR "/share"), root.filePath(QStringLiteral("share"))));
    return root.filePath(QStringLiteral("bin/messenger"));
}

// zyl-sandbox on free ports, stopped with the test.
class Sandbox
{
public:
    Sandbox(QString const& a_certificates, QStringList const& a_arguments, QString const& a_log)
    {
        m_process.setStandardOutputFile(a_log);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(ZYL_SANDBOX),
            QStringList { QStringLiteral("--oscar-port"), QStringLiteral("0"), QStringLiteral("--mrim-login-port"),
                QStringLiteral("0"), QStringLiteral("--mrim-port"), QStringLiteral("0"), QStringLiteral("--service-port"),
                QStringLiteral("0"), QStringLiteral("--http-port"), QStringLiteral("0"),
                QStringLiteral("--service-certificates"), a_certificates }
                + a_arguments);
        QElapsedTimer clock;
        clock.start();
        while (m_process.state() != QProcess::NotRunning && clock.elapsed() < kSandboxStartMs) {
            QString const out = QString::fromUtf8(contentOf(a_log));
            QRegularExpressionMatch const oscar
                = QRegularExpression(QStringLiteral("^oscar login 127\\.0\\.0\\.1:(\\d+)$"),
                    QRegularExpression::MultilineOption)
                      .match(out);
            QRegularExpressionMatch const service
                = QRegularExpression(
                    QStringLiteral("^zyl service 127\\.0\\.0\\.1:(\\d+) ca (.*)$"), QRegularExpression::MultilineOption)
                      .match(out);
            if (oscar.hasMatch() && service.hasMatch()) {
                oscarPort = oscar.captured(1);
                servicePort = service.captured(1);
                caFile = service.captured(2);
                return;
            }
            m_process.waitForFinished(50);
        }
    }

    ~Sandbox()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
    }

    QString oscarPort;
    QString servicePort;
    QString caFile;

private:
    QProcess m_process;
};

// The shared settings a newcomer's run.sh prepares: the demo login on the
// start-up screen and the service where the sandbox runs it.
void writeSettings(QString const& a_home, Sandbox const& a_sandbox)
{
    ASSERT_TRUE(QDir().mkpath(a_home + QStringLiteral("/.ZYL")));
    QFile settings(a_home + QStringLiteral("/.ZYL/local_setting.xml"));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write(QStringLiteral("<settings>\n<group name=\"startup\">\n"
                                  "<setting><name>default login</name><value><string>%1</string></value></setting>\n"
                                  "<setting><name>default protocolId</name><value><string>icq://</string></value>"
                                  "</setting>\n</group>\n<group name=\"zyl server\">\n"
                                  "<setting><name>server port</name><value><string>%2</string></value></setting>\n"
                                  "<setting><name>server ca file</name><value><string>%3</string></value></setting>\n"
                                  "</group>\n</settings>\n")
                       .arg(kLogin, a_sandbox.servicePort, a_sandbox.caFile)
                       .toUtf8());
}

// The log's lines of level ERROR or CRITICAL.
QStringList faults(QByteArray const& a_log)
{
    static QRegularExpression const level(QStringLiteral("\\b(ERROR|CRITICAL)\\b"));
    QStringList found;
    for (QString const& line : QString::fromUtf8(a_log).split(QLatin1Char('\n')))
        if (level.match(line).hasMatch())
            found << line;
    return found;
}

bool holdsInClear(QByteArray const& a_content, QByteArray const& a_secret)
{
    return a_content.contains(a_secret) || a_content.contains(a_secret.toBase64())
        || a_content.contains(
            QByteArray(reinterpret_cast<char const*>(QString::fromLatin1(a_secret).utf16()), a_secret.size() * 2));
}

// The texts of the messages a history file holds.
QStringList historyTexts(QString const& a_file)
{
    QStringList texts;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2e"));
        database.setDatabaseName(a_file);
        if (database.open()) {
            QSqlQuery query(database);
            for (QString const& table : database.tables()) {
                if (!query.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table)))
                    continue;
                while (query.next())
                    for (int column = 0; column < 8; ++column)
                        texts << query.value(column).toString();
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("e2e"));
    return texts;
}

// One run of the staged program with the driver playing a scenario
// against a sandbox started with the given switches. Its report, pictures
// and logs go to a folder of the scenario's name in the working folder.
class ProgramEndToEnd : public testing::Test
{
protected:
    void run(QString const& a_scenario, QStringList const& a_sandboxSwitches)
    {
        ASSERT_TRUE(m_root.isValid());
        output = QDir(QDir::current().filePath(QStringLiteral("e2e-") + a_scenario));
        ASSERT_TRUE(output.removeRecursively() || !output.exists());
        ASSERT_TRUE(QDir().mkpath(output.path()));
        log = output.filePath(QStringLiteral("messenger.log"));
        QString const sandboxLog = output.filePath(QStringLiteral("sandbox.log"));
        Sandbox const sandbox(m_root.filePath(QStringLiteral("certificates")),
            QStringList { QStringLiteral("--world"), QStringLiteral(ZYL_DEMO_WORLD) } + a_sandboxSwitches, sandboxLog);
        ASSERT_FALSE(sandbox.oscarPort.isEmpty()) << contentOf(sandboxLog).data();
        QString const program = prepareInstallation(m_root.filePath(QStringLiteral("prefix")));
        home = m_root.filePath(QStringLiteral("home"));
        writeSettings(home, sandbox);

        QProcess messenger;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("ZYL_E2E_OUTPUT"), output.absolutePath());
        environment.insert(QStringLiteral("ZYL_E2E_SCENARIO"), a_scenario);
        environment.insert(QStringLiteral("ZYL_E2E_LOGIN"), kLogin);
        environment.insert(QStringLiteral("ZYL_E2E_PASSWORD"), QString::fromLatin1(kPassword));
        environment.insert(QStringLiteral("ZYL_E2E_OSCAR_PORT"), sandbox.oscarPort);
        environment.insert(QStringLiteral("ZYL_E2E_CONTACT_LIST"), QStringLiteral(ZYL_E2E_CONTACT_LIST));
        // No credential store answers: the program must keep the password
        // nowhere.
        environment.insert(
            QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + m_root.filePath("no-bus"));
        messenger.setProcessEnvironment(environment);
        messenger.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        messenger.setStandardOutputFile(QProcess::nullDevice());
        messenger.start(program,
            { QStringLiteral("-logger"), QStringLiteral("-loglevel"), QStringLiteral("6"), QStringLiteral("-file"),
                log });
        ASSERT_TRUE(messenger.waitForStarted());
        finished = messenger.waitForFinished(kProgramLimitMs);
        if (!finished) {
            messenger.kill();
            messenger.waitForFinished();
        }
        exitStatus = messenger.exitStatus();
        exitCode = messenger.exitCode();
        report = QString::fromUtf8(contentOf(output.filePath(QStringLiteral("e2e-report.txt"))))
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The run ended as the user ended it, with every step done and no
    // fault in the log.
    void expectCleanEnd() const
    {
        ASSERT_TRUE(finished);
        EXPECT_EQ(exitStatus, QProcess::NormalExit);
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(report.value(report.size() - 1), QStringLiteral("end"));
        EXPECT_EQ(faults(contentOf(log)), QStringList());
        QStringList files { log };
        for (QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
            files << it.next();
        for (QString const& file : files)
            EXPECT_FALSE(holdsInClear(contentOf(file), kPassword)) << file.toStdString();
    }

    QDir output;
    QString log;
    QString home;
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QStringList report;

private:
    QTemporaryDir m_root;
};

TEST_F(ProgramEndToEnd, ANewcomerSignsOnChatsWithTheEchoHearsTheOfflineTextAndQuits)
{
    run(QStringLiteral("newcomer"), {});
    SCOPED_TRACE(report.join(QLatin1Char('\n')).toStdString());
    expectCleanEnd();
    // The smile of the sent text and of the echo's answer are pictures, and
    // the editor was emptied by the send.
    EXPECT_FALSE(report.filter(QRegularExpression(QStringLiteral("^smiles [2-9]"))).isEmpty());
    EXPECT_TRUE(report.contains(QStringLiteral("editor ")));

    // The profile keeps the conversation, the offline text and the list.
    QStringList histories;
    QStringList lists;
    for (QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
        QString const file = it.next();
        if (file.endsWith(QLatin1String("/history.sqlite")))
            histories << file;
        else if (file.endsWith(QLatin1String("/cl.xml")))
            lists << file;
    }
    ASSERT_EQ(histories.size(), 1) << histories.join(QLatin1Char(' ')).toStdString();
    QStringList const texts = historyTexts(histories.first());
    EXPECT_GE(texts.filter(QStringLiteral("Привет")).size(), 2) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(texts.filter(QStringLiteral("I dropped by while you were away")).isEmpty());
    ASSERT_EQ(lists.size(), 1);
    EXPECT_TRUE(contentOf(lists.first()).contains("100003"));

    for (char const* picture : { "e2e-startup.png", "e2e-chat.png", "e2e-popup.png", "e2e-traymenu.png" })
        EXPECT_FALSE(QImage(output.filePath(QLatin1String(picture))).isNull()) << picture;
}

// The sandbox drops the first OSCAR connection a little after the sign-on,
// while the user chats with the echo.
TEST_F(ProgramEndToEnd, ADroppedConnectionComesBackByItselfAndATextSentOfflineIsReported)
{
    run(QStringLiteral("recovery"),
        { QStringLiteral("--fault"), QStringLiteral("drop"), QStringLiteral("--fault-after"),
            QString::number(kPacketsBeforeTheDrop), QStringLiteral("--fault-connections"), QStringLiteral("1") });
    SCOPED_TRACE(report.join(QLatin1Char('\n')).toStdString());
    expectCleanEnd();
    EXPECT_FALSE(report.filter(QRegularExpression(QStringLiteral("^lines before the drop [1-9]"))).isEmpty());
    for (char const* picture : { "e2e-recovery-failed.png", "e2e-recovery-chat.png" })
        EXPECT_FALSE(QImage(output.filePath(QLatin1String(picture))).isNull()) << picture;
}

} // namespace
