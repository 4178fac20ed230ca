#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <filesystem>

// The staged program as a user starts it, in an installation of its own
// whose plug-in folder holds the fake protocol plug-in and the driver that
// plays the user and the network, with a throw-away home. Its report, the
// pictures and the log stay in the test's working folder for a look.
namespace {

// What the driver types.
QByteArray const kPassword = QByteArrayLiteral("pass-word-1");
QByteArray const kProxyPassword = QByteArrayLiteral("pr0xy-secret");
constexpr int kProgramLimitMs = 100000;

QStringList const kSteps { QStringLiteral("screen shown"), QStringLiteral("login suits fake"),
    QStringLiteral("button zoomed in"), QStringLiteral("panel slid in"), QStringLiteral("proxy password editor open"),
    QStringLiteral("proxy password masked"), QStringLiteral("panel slid out"), QStringLiteral("button zoomed out"),
    QStringLiteral("sign-on started"), QStringLiteral("server refuses"), QStringLiteral("refusal told"),
    QStringLiteral("signed on again"), QStringLiteral("network answers"), QStringLiteral("zyl account active"),
    QStringLiteral("screen closed"), QStringLiteral("question asked") };

// A hard link where the file system allows one: the program finds its
// plug-ins and pictures beside the path it was started from.
bool place(QString const& a_from, QString const& a_to)
{
    std::error_code error;
    std::filesystem::create_hard_link(a_from.toStdString(), a_to.toStdString(), error);
    return !error || QFile::copy(a_from, a_to);
}

QString prepareInstallation(QString const& a_root)
{
    QDir const root(a_root);
    for (char const* folder : { "bin", "lib/zyl", "share" })
        EXPECT_TRUE(root.mkpath(QLatin1String(folder)));
    EXPECT_TRUE(place(QStringLiteral(ZYL_MESSENGER), root.filePath(QStringLiteral("bin/messenger"))));
    EXPECT_TRUE(place(QStringLiteral(ZYL_FAKE_PROTOCOL), root.filePath(QStringLiteral("lib/zyl/fakeprotocol.so"))));
    EXPECT_TRUE(place(QStringLiteral(ZYL_LOGIN_DRIVER), root.filePath(QStringLiteral("lib/zyl/logindriver.so"))));
    EXPECT_TRUE(QFile::link(QStringLiteral(ZYL_STAGE_SHARE), root.filePath(QStringLiteral("share/zyl"))));
    return root.filePath(QStringLiteral("bin/messenger"));
}

QByteArray contentOf(QString const& a_path)
{
    QFile file(a_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The settings of one group of a settings file, by name, as text.
QMap<QString, QString> groupSettings(QByteArray const& a_file, QString const& a_group)
{
    QMap<QString, QString> settings;
    QXmlStreamReader xml(a_file);
    QString group;
    QString name;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("group"))
            group = xml.attributes().value(QLatin1String("name")).toString();
        else if (xml.name() == QLatin1String("name"))
            name = xml.readElementText();
        else if (group == a_group && xml.name() != QLatin1String("setting") && xml.name() != QLatin1String("value"))
            settings.insert(name, xml.readElementText());
    }
    return settings;
}

// The clear forms a password could be left in.
bool holdsInClear(QByteArray const& a_content, QByteArray const& a_secret)
{
    return a_content.contains(a_secret) || a_content.contains(a_secret.toBase64())
        || a_content.contains(
            QByteArray(reinterpret_cast<char const*>(QString::fromLatin1(a_secret).utf16()), a_secret.size() * 2));
}

TEST(LoginEndToEnd, LoginFromTheScreenActivatesTheZylAccountClosesTheScreenAndSavesTheStartUpSettings)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QString const program = prepareInstallation(root.filePath(QStringLiteral("prefix")));
    QString const home = root.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    QDir const output = QDir::current();
    QString const log = output.filePath(QStringLiteral("login-messenger.log"));
    for (QString const& name :
        { QStringLiteral("login-report.txt"), QStringLiteral("login-screen.png"), QStringLiteral("login-panel.png"),
            QStringLiteral("login-refused.png"), QStringLiteral("login-question.png"), log })
        QFile::remove(output.filePath(name));

    QProcess messenger;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("ZYL_LOGIN_DRIVER_OUTPUT"), output.absolutePath());
    // No credential store answers: the program must keep the password
    // nowhere.
    environment.insert(
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + root.filePath("no-bus"));
    messenger.setProcessEnvironment(environment);
    messenger.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    messenger.setStandardOutputFile(QProcess::nullDevice());
    messenger.start(program,
        { QStringLiteral("-logger"), QStringLiteral("-loglevel"), QStringLiteral("6"), QStringLiteral("-file"), log });
    ASSERT_TRUE(messenger.waitForStarted());
    bool const finished = messenger.waitForFinished(kProgramLimitMs);
    if (!finished) {
        messenger.kill();
        messenger.waitForFinished();
    }

    QString const report = QString::fromUtf8(contentOf(output.filePath(QStringLiteral("login-report.txt"))));
    SCOPED_TRACE(report.toStdString());
    ASSERT_TRUE(finished);
    EXPECT_EQ(messenger.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(messenger.exitCode(), 0);
    QStringList const lines = report.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains(QStringLiteral("title ZYL: Авторизация")));
    for (QString const& step : kSteps)
        EXPECT_TRUE(lines.contains(QStringLiteral("done ") + step)) << step.toStdString();
    EXPECT_EQ(lines.value(lines.size() - 1), QStringLiteral("end"));
    // The first password, refused, is told at the form's password field, and
    // nothing pops up in a corner; typing again takes the note away.
    EXPECT_TRUE(lines.contains(QStringLiteral("refusal beside the password yes")));
    EXPECT_TRUE(lines.contains(QStringLiteral("pop-ups 0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("refusal after typing gone")));

    // The "startup" group in the shared settings.
    QByteArray const settingsFile = contentOf(home + QStringLiteral("/.ZYL/local_setting.xml"));
    QMap<QString, QString> const startUp = groupSettings(settingsFile, QStringLiteral("startup"));
    EXPECT_EQ(startUp.value(QStringLiteral("default login")), QStringLiteral("12-34")) << settingsFile.constData();
    EXPECT_EQ(startUp.value(QStringLiteral("default protocolId")), QStringLiteral("fake://"));
    EXPECT_TRUE(startUp.contains(QStringLiteral("do save password")));
    EXPECT_TRUE(startUp.contains(QStringLiteral("auto login")));
    EXPECT_EQ(startUp.value(QStringLiteral("default password")), QString());

    // Neither password stands in clear in any file the program wrote, nor
    // in its log.
    QStringList files { log };
    for (QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        files << it.next();
    for (QString const& file : files) {
        QByteArray const content = contentOf(file);
        EXPECT_FALSE(holdsInClear(content, kPassword)) << file.toStdString();
        EXPECT_FALSE(holdsInClear(content, kProxyPassword)) << file.toStdString();
    }

    QImage const screen(output.filePath(QStringLiteral("login-screen.png")));
    EXPECT_EQ(screen.size(), QImage(QStringLiteral(ZYL_STAGE_SHARE "/images/loginbg.png")).size());
    EXPECT_EQ(QImage(output.filePath(QStringLiteral("login-panel.png"))).size(), screen.size());
    EXPECT_FALSE(QImage(output.filePath(QStringLiteral("login-question.png"))).isNull());
    EXPECT_EQ(QImage(output.filePath(QStringLiteral("login-refused.png"))).size(), screen.size());
}

} // namespace
