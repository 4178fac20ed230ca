#include "staging/stagedprogram.h"
#include "support/qt_printers.h"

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
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <string>

// The staged program as a user meets it, with its real plug-ins and the
// driver plug-in that plays the user, signed on to zyl-sandbox's demo world
// on free ports. The report, the pictures and both logs stay in the test's
// working folder for a look.
namespace {

using namespace NEndToEnd;

QString const kLogin = QStringLiteral("100100");
QByteArray const kPassword = QByteArrayLiteral("demo100");
constexpr int kProgramLimitMs = 150000;
// Past the sign-on's packets, so that the drop comes as the user chats.
constexpr int kPacketsBeforeTheDrop = 60;

// The log's records of level ERROR or CRITICAL, each with the line of its
// message, leaving out those that hold one of the expected texts.
QStringList faults(QByteArray const& a_log, QStringList const& a_expected = {})
{
    static QRegularExpression const level(QStringLiteral("\\b(ERROR|CRITICAL)\\b"));
    QStringList const lines = QString::fromUtf8(a_log).split(QLatin1Char('\n'));
    QStringList found;
    for (int at = 0; at < lines.size(); ++at) {
        QString const record = lines.at(at) + QLatin1Char(' ') + lines.value(at + 1).trimmed();
        bool const expected = std::any_of(
            a_expected.begin(), a_expected.end(), [&](QString const& a_text) { return record.contains(a_text); });
        if (level.match(lines.at(at)).hasMatch() && !expected)
            found << record;
    }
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
                    for (int column = 0; column < query.record().count(); ++column)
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
    void run(QString const& a_scenario, QStringList const& a_sandboxSwitches, QString const& a_folder = QString())
    {
        ASSERT_TRUE(m_root.isValid());
        output = QDir(QDir::current().filePath(QStringLiteral("e2e-") + (a_folder.isEmpty() ? a_scenario : a_folder)));
        ASSERT_TRUE(output.removeRecursively() || !output.exists());
        ASSERT_TRUE(QDir().mkpath(output.path()));
        log = output.filePath(QStringLiteral("messenger.log"));
        QString const sandboxLog = output.filePath(QStringLiteral("sandbox.log"));
        CSandbox const sandbox(m_root.filePath(QStringLiteral("certificates")),
            QStringList { QStringLiteral("--world"), QStringLiteral(ZYL_DEMO_WORLD) } + a_sandboxSwitches, sandboxLog,
            keepOscarPort && !m_oscarPort.isEmpty() ? m_oscarPort : QStringLiteral("0"));
        ASSERT_FALSE(sandbox.oscarPort.isEmpty()) << contentOf(sandboxLog).data();
        m_oscarPort = sandbox.oscarPort;
        // Once for every run of the test: a restart runs the same program.
        if (m_program.isEmpty())
            m_program = prepareInstallation(m_root.filePath(QStringLiteral("prefix")));
        QString const program = m_program;
        ASSERT_FALSE(program.isEmpty());
        home = m_root.filePath(QStringLiteral("home"));
        ASSERT_TRUE(writeSettings(home, kLogin, sandbox));

        QProcess messenger;
        QProcessEnvironment environment = driverEnvironment(home, output.absolutePath(), a_scenario);
        environment.insert(QStringLiteral("ZYL_E2E_LOGIN"), kLogin);
        environment.insert(QStringLiteral("ZYL_E2E_PASSWORD"), QString::fromLatin1(kPassword));
        environment.insert(QStringLiteral("ZYL_E2E_OSCAR_PORT"), sandbox.oscarPort);
        environment.insert(QStringLiteral("ZYL_E2E_CONTACT_LIST"), QStringLiteral(ZYL_E2E_CONTACT_LIST));
        if (waitForTheServiceStore)
            environment.insert(QStringLiteral("ZYL_E2E_SERVICE_STORE"), serviceStore());
        messenger.setProcessEnvironment(environment);
        // What a user's terminal would show.
        messenger.setStandardErrorFile(output.filePath(QStringLiteral("terminal.txt")));
        messenger.setStandardOutputFile(QProcess::nullDevice());
        messenger.start(program, loggingArguments(log));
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
    void expectCleanEnd(QStringList const& a_expectedFaults = {}) const
    {
        ASSERT_TRUE(finished);
        EXPECT_EQ(exitStatus, QProcess::NormalExit);
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(report.value(report.size() - 1), QStringLiteral("end"));
        // The terminal shows no debug chatter of the start.
        QByteArray const terminal = contentOf(output.filePath(QStringLiteral("terminal.txt")));
        for (char const* chatter : { "CZylApplication", "MetaTypes registred", "creating the application object" })
            EXPECT_FALSE(terminal.contains(chatter)) << terminal.constData();
        // THE LOG'S ERROR LINES: a demo run writes none. Whatever this
        // lists is an ERROR or CRITICAL record still left in the log.
        QStringList const remaining = faults(contentOf(log), a_expectedFaults);
        EXPECT_TRUE(remaining.isEmpty()) << "ERROR or CRITICAL lines remain in " << log.toStdString() << ":\n"
                                         << remaining.join(QLatin1Char('\n')).toStdString();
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

    // The run ends once the sandbox's service has stored its history.
    bool waitForTheServiceStore = false;
    // The next run's sandbox takes the OSCAR port of the last one, where an
    // account added in the program stays pointed.
    bool keepOscarPort = false;
    // Where the sandbox's service keeps what it is given, across runs.
    QString serviceStore() const { return m_root.filePath(QStringLiteral("service/service.json")); }

private:
    QTemporaryDir m_root;
    QString m_program;
    QString m_oscarPort;
};

TEST_F(ProgramEndToEnd, ANewcomerSignsOnChatsWithTheEchoHearsTheOfflineTextSendsAndGetsAFileAndQuits)
{
    run(QStringLiteral("newcomer"), {});
    SCOPED_TRACE(report.join(QLatin1Char('\n')).toStdString());
    expectCleanEnd();
    // The smile of the sent text and of the echo's answer are pictures, and
    // the editor was emptied by the send.
    EXPECT_FALSE(report.filter(QRegularExpression(QStringLiteral("^smiles [2-9]"))).isEmpty());
    EXPECT_TRUE(report.contains(QStringLiteral("editor ")));
    // The program draws no OpenGL: Mesa's software renderer, some 50 MB,
    // stays out of it, the chat's web page included.
    EXPECT_TRUE(report.contains(QStringLiteral("software renderer none")));
    // QtWebKit, some 15 MB with the libraries only it needs, comes in with
    // the first chat page, and not before.
    EXPECT_TRUE(report.contains(QStringLiteral("webkit at the list none"))
        || !report.filter(QRegularExpression(QStringLiteral("^webkit at the list after a chat page "))).isEmpty());
    // QtMultimedia and its sound libraries, some 2 MB, only with Qt's own
    // player, which a default profile leaves to the external program.
    EXPECT_TRUE(report.contains(QStringLiteral("multimedia at the list none")));
    // Every picture until then is read with the format its first bytes name:
    // the image-format plug-ins of other formats, some 1.7 MB, stay out,
    // unless a chat page brought QtWebKit first.
    EXPECT_TRUE(report.contains(QStringLiteral("image formats at the list none"))
        || !report.filter(QRegularExpression(QStringLiteral("^image formats at the list after a chat page ")))
                .isEmpty());
    EXPECT_FALSE(report.filter(QRegularExpression(QStringLiteral("^webkit at the chat .*libQt5WebKit"))).isEmpty());
    // The list was shown settled, every group open, and the chat opened
    // from it.
    EXPECT_TRUE(report.contains(QStringLiteral("chat opened by a double-click")));

    // The synchronisation panel of the sign-on takes its own room above
    // the rows.
    EXPECT_TRUE(report.contains(QStringLiteral("sync panel covers rows 0")));
    // The list's scroll bar and keys, as in every list of the desktop.
    for (char const* line : { "thumb at the top with the list yes", "thumb darker than its groove yes",
             "thumb dragged down scrolls down yes", "thumb follows the view yes",
             "end selects the last row and the view follows yes", "home goes back to the top yes",
             "down reaches the echo yes in sight yes", "chat opened by return" })
        EXPECT_TRUE(report.contains(QLatin1String(line))) << line;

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
    EXPECT_FALSE(texts.filter(QStringLiteral("I dropped by while you were away")).isEmpty())
        << texts.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(lists.size(), 1);
    EXPECT_TRUE(contentOf(lists.first()).contains("100003"));

    // The pop-ups after the sign-on are tool windows clear of the list, and
    // the one above a pop-up that goes moves down into its place.
    EXPECT_TRUE(report.contains(QStringLiteral("pop-ups clear of the list yes")));
    EXPECT_TRUE(report.contains(QStringLiteral("pop-ups are tool windows yes")));
    // With the list at the screen's left edge no pop-up stands on its header
    // or buttons, and none over the buttons of a modal dialog.
    EXPECT_TRUE(report.contains(QStringLiteral("pop-ups on the list at the left edge 0")));
    EXPECT_TRUE(report.contains(QStringLiteral("pop-ups clear of e2e-folderdialog.png yes")));
    EXPECT_TRUE(report.contains(QStringLiteral("pop-ups clear of e2e-filedialog.png yes")));
    // A second account's request stands with the first one's, and a number
    // both networks know is listed once for each, each with its own icon.
    EXPECT_FALSE(report.filter(QRegularExpression(QStringLiteral("^pop-ups of both accounts [2-9]"))).isEmpty());
    EXPECT_TRUE(report.contains(QStringLiteral("search rows with one icon no")));
    // A smile from the smile button leaves as its code: the echo answers
    // it with a smile, and no message shows a smile's name in asterisks.
    EXPECT_TRUE(report.contains(QStringLiteral("smile messages with asterisks 0")));
    // The arrow keys walk the settings tree and pick no avatar.
    EXPECT_TRUE(report.contains(QStringLiteral("keys in the settings tree end at Мой аватар")));
    EXPECT_TRUE(report.contains(QStringLiteral("focus after the keys QTreeWidget")));
    EXPECT_TRUE(report.contains(QStringLiteral("avatar after the keys kept")));

    // Every entry of the settings window's tree was pictured.
    EXPECT_EQ(report.filter(QRegularExpression(QStringLiteral("^settings page "))).size(), 12);
    EXPECT_FALSE(QImage(output.filePath(QStringLiteral("e2e-settings-12.png"))).isNull());

    // A file each way: the one sent to Fyodor reached him, Sonya's came in.
    EXPECT_TRUE(report.contains(QStringLiteral("done file sent")));
    EXPECT_TRUE(report.contains(QStringLiteral("received Hello from the demo world: this file came over OSCAR.")));

    for (char const* picture :
        { "e2e-startup.png", "e2e-chat.png", "e2e-popup.png", "e2e-authorisation.png", "e2e-history.png",
            "e2e-contactmenu.png", "e2e-filedialog.png", "e2e-file-sent.png", "e2e-file-offer.png",
            "e2e-folderdialog.png", "e2e-file-received.png", "e2e-contactcard.png", "e2e-search.png",
            "e2e-traymenu.png", "e2e-smile.png", "e2e-settings-keys.png", "e2e-popups.png", "e2e-popups-gap-closed.png",
            "e2e-popups-two-accounts.png", "e2e-search-two-networks.png", "e2e-sync-panel.png", "e2e-list-scrolled.png",
            "e2e-list-keys-end.png", "e2e-list-keys.png", "e2e-popups-left-list.png", "e2e-folderdialog-screen.png" })
        EXPECT_FALSE(QImage(output.filePath(QLatin1String(picture))).isNull()) << picture;
}

// The newcomer comes back: the sandbox and the program start again with
// the same home, as a second "bash scripts/run.sh" does. The service kept
// the history it was given, so a search finds the first run's conversation,
// and a search for a word never written says that nothing was found.
TEST_F(ProgramEndToEnd, AfterARestartASearchFindsTheConversationAndOneWithoutHitsSaysSo)
{
    waitForTheServiceStore = true;
    run(QStringLiteral("newcomer"), {}, QStringLiteral("first-run"));
    ASSERT_TRUE(finished);
    ASSERT_TRUE(contentOf(serviceStore()).contains("Привет"));
    waitForTheServiceStore = false;
    run(QStringLiteral("return"), {});
    SCOPED_TRACE(report.join(QLatin1Char('\n')).toStdString());
    expectCleanEnd();
    EXPECT_FALSE(report.filter(QRegularExpression(QStringLiteral("^search found .*Привет.*Привет"))).isEmpty());
    EXPECT_TRUE(report.contains(QStringLiteral("search without hits Ничего не найдено: «котлета»")));
    for (char const* picture : { "e2e-return-search.png", "e2e-return-nohits.png" })
        EXPECT_FALSE(QImage(output.filePath(QLatin1String(picture))).isNull()) << picture;
}

// Ten sign-ons of one profile, as a user starts the program day after day:
// at each the synchronisation panel shows its message on the screen while it
// stands, and the open groups' rows under it stand in the list's order.
TEST_F(ProgramEndToEnd, AtEachOfTenSignOnsTheSyncPanelShowsItsMessageOverRowsInOrder)
{
    // The dark pixels of "Идет синхронизация с сервером ZYL" at 11 pixels
    // are some hundreds; a lost message leaves none.
    constexpr int kMessageInk = 100;
    static QRegularExpression const inkLine(QStringLiteral("^sync panel text ink (\\d+)$"));
    for (int signOn = 1; signOn <= 10; ++signOn) {
        SCOPED_TRACE("sign-on " + std::to_string(signOn));
        run(QStringLiteral("signon"), {}, QStringLiteral("signon-%1").arg(signOn));
        SCOPED_TRACE(report.join(QLatin1Char('\n')).toStdString());
        expectCleanEnd();
        QStringList const ink = report.filter(inkLine);
        ASSERT_EQ(ink.size(), 1);
        EXPECT_GE(inkLine.match(ink.first()).captured(1).toInt(), kMessageInk);
        EXPECT_TRUE(report.contains(QStringLiteral("sync panel rows in order yes")));
        EXPECT_FALSE(QImage(output.filePath(QStringLiteral("e2e-sync-panel.png"))).isNull());
    }
}

// "Запомнить" is one switch for the whole program: a password entered while
// it is on is there at the next start, whichever way it was entered, and one
// cleared forgets every password. The AIM account is added on the add screen
// with the box ticked after ICQ signed on with it cleared, then forgotten,
// then signed on through its password pop-up with the box ticked; each run
// is a restart of the program over the same profile. The pop-up's password
// is also kept by a process killed once the account has signed on with it.
TEST_F(ProgramEndToEnd, APasswordEnteredWithRememberOnIsKeptAtTheNextStartWhicheverWayItWasEntered)
{
    keepOscarPort = true;
    struct Run
    {
        char const* scenario;
        char const* asked;
        QStringList expectedFaults;
        bool killed = false;
    };
    // The sign-on without a password fails before the pop-up asks for it.
    QStringList const withoutPassword { QStringLiteral("При применении статуса получили ошибку"),
        QStringLiteral("Ошибка подключения. Надо запросить пароль") };
    Run const runs[] = {
        { "password-add", nullptr, {} },
        { "password-kept", "aim asked for its password no", {} },
        { "password-forget", "aim asked for its password no", {} },
        { "password-popup", "aim asked for its password yes", withoutPassword },
        { "password-kept", "aim asked for its password no", {} },
        { "password-forget", "aim asked for its password no", {} },
        { "password-popup-killed", "aim asked for its password yes", withoutPassword, true },
        { "password-kept", "aim asked for its password no", {} },
    };
    int at = 0;
    for (Run const& step : runs) {
        QString const folder = QStringLiteral("%1-%2").arg(++at).arg(QLatin1String(step.scenario));
        SCOPED_TRACE(folder.toStdString());
        run(QLatin1String(step.scenario), {}, folder);
        SCOPED_TRACE(report.join(QLatin1Char('\n')).toStdString());
        if (step.killed) {
            EXPECT_EQ(exitStatus, QProcess::CrashExit) << "killed";
        } else {
            expectCleanEnd(step.expectedFaults);
        }
        if (step.asked) {
            EXPECT_TRUE(report.contains(QLatin1String(step.asked)));
        }
    }
}

// The sandbox drops the first OSCAR connection a little after the sign-on,
// while the user chats with the echo.
TEST_F(ProgramEndToEnd, ADroppedConnectionComesBackByItselfAndATextSentOfflineIsReported)
{
    run(QStringLiteral("recovery"),
        { QStringLiteral("--fault"), QStringLiteral("drop"), QStringLiteral("--fault-after"),
            QString::number(kPacketsBeforeTheDrop), QStringLiteral("--fault-connections"), QStringLiteral("1") });
    SCOPED_TRACE(report.join(QLatin1Char('\n')).toStdString());
    // Requests that the account queued before the drop fail in their check
    // of the connection, which logs the first line; a history sync that the
    // drop finds on the way to the service (its connection goes with the
    // account) logs the second, whether queued or sent when the stream
    // closed, and is tried again on the next pass.
    expectCleanEnd({ QStringLiteral("[exception] аккаунт отключен"), QStringLiteral("sync conversation ") });
    EXPECT_FALSE(report.filter(QRegularExpression(QStringLiteral("^lines before the drop [1-9]"))).isEmpty());
    EXPECT_TRUE(report.contains(QStringLiteral("editor kept Без связи")));
    // The loss and the text that could not go are one warning.
    EXPECT_TRUE(report.contains(QStringLiteral("warnings about the account 1")));
    for (char const* picture : { "e2e-recovery-failed.png", "e2e-recovery-chat.png", "e2e-recovery-warnings.png" })
        EXPECT_FALSE(QImage(output.filePath(QLatin1String(picture))).isNull()) << picture;
}

} // namespace
