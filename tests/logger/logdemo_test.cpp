/*
 * Starts the demo program as a child process with different command lines and checks its console
 * text, log files, file permissions and error output. The logger can be set up once per process,
 * so each combination of options needs a run of its own. runDemo() returns both output streams,
 * parse() splits the console text into records and fails the test on a broken layout, and
 * messages() reduces them to the set of texts where order does not matter. Runs that name a log
 * file work in temporary folders.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

struct Output
{
    QByteArray console;
    QByteArray errors;
};

// The head is the whole first line: level, time and tags. Message and source come from the second
// line, the source in the form file@line.
struct Record
{
    QString head;
    QString message;
    QString source;
};

// An empty working folder or home leaves the test's own in force.
Output runDemo(QStringList const& a_arguments, QString const& a_workDir = QString(),
    QString const& a_locale = QStringLiteral("C.UTF-8"), QString const& a_home = QString())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), a_locale);
    // LC_ALL overrides LANG and the other locale variables, so the machine's settings cannot
    // change the result.
    environment.insert(QStringLiteral("LC_ALL"), a_locale);
    if (!a_home.isEmpty())
        environment.insert(QStringLiteral("HOME"), a_home);
    process.setProcessEnvironment(environment);
    if (!a_workDir.isEmpty())
        process.setWorkingDirectory(a_workDir);
    process.start(QStringLiteral(LOGDEMO_PATH), a_arguments);
    // EXPECT is used because GoogleTest's ASSERT macros need a function that returns void; the run
    // goes on after a failure.
    EXPECT_TRUE(process.waitForFinished(30000));
    // The error stream is read here when the exit code is wrong. That empties it, so the returned
    // errors are then blank.
    EXPECT_EQ(0, process.exitCode()) << process.readAllStandardError().toStdString();
    return { process.readAllStandardOutput(), process.readAllStandardError() };
}

// Splits the output into two-line records, failing on any line that breaks
// the layout.
std::vector<Record> parse(QByteArray const& a_console)
{
    // CRITICAL and UNKNOWN are longer than the padded width of six, so the time follows them
    // directly. The space after the milliseconds is required even when no tags follow.
    static QRegularExpression const head(
        QStringLiteral("^(CRITICAL|UNKNOWN|(NONE|ERROR|WARN|INFO|DEBUG|TRACE) *)\\d\\d:\\d\\d:\\d\\d\\.\\d{3} .*$"));
    // The 19 spaces equal six for the level, twelve for the time and one after it, so the message
    // starts below the tags. The source may hold no parentheses, so in "a (b) (x.cpp@5)" the
    // message is "a (b)".
    static QRegularExpression const body(QStringLiteral("^ {19}(.*) \\(([^()]+@\\d+)\\)$"));
    std::vector<Record> result;
    QStringList lines = QString::fromUtf8(a_console).split(QLatin1Char('\n'));
    // Splitting at the final line feed leaves one empty string, removed here. Empty output
    // therefore gives no records and no failure.
    EXPECT_TRUE(lines.takeLast().isEmpty()) << "output does not end with a line feed";
    EXPECT_EQ(0, lines.size() % 2);
    // The condition i + 1 keeps an odd last line from being read past the end.
    for (int i = 0; i + 1 < lines.size(); i += 2) {
        QRegularExpressionMatch const bodyMatch = body.match(lines.at(i + 1));
        EXPECT_TRUE(head.match(lines.at(i)).hasMatch()) << lines.at(i).toStdString();
        EXPECT_TRUE(bodyMatch.hasMatch()) << lines.at(i + 1).toStdString();
        result.push_back({ lines.at(i), bodyMatch.captured(1), bodyMatch.captured(2) });
    }
    return result;
}

std::set<QString> messages(QByteArray const& a_console)
{
    // A set drops order and repeats, so a count can only be 0 or 1.
    std::set<QString> result;
    for (Record const& record : parse(a_console))
        result.insert(record.message);
    return result;
}

TEST(LogDemoTest, ConsoleAndFirstFreeNumberedFileGetTheSameUtf8Records)
{
    QTemporaryDir dir;
    // With 0 and 1 taken, the "#" in the log's name must become 2.
    for (char const* name : { "x0.log", "x1.log" }) {
        QFile existing(dir.filePath(name));
        ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    }
    // A C locale must not spoil Cyrillic text.
    Output const output
        = runDemo({ "-logger", "-file", dir.filePath("x#.log"), "-loglevel", "6" }, dir.path(), QStringLiteral("C"));

    QFile file(dir.filePath("x2.log"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(output.console, file.readAll());
    // The existing files are left as they were, and a single new one is made.
    EXPECT_EQ(0, QFileInfo(dir.filePath("x0.log")).size());
    EXPECT_FALSE(QFile::exists(dir.filePath("x3.log")));

    std::vector<Record> const records = parse(output.console);
    ASSERT_FALSE(records.empty());
    EXPECT_TRUE(records.front().head.startsWith(QStringLiteral("INFO  ")));
    // Without tags the head ends in the separating space.
    EXPECT_TRUE(records.front().head.endsWith(QStringLiteral(" ")));
    EXPECT_EQ(QStringLiteral("mlogger inited with log level 6"), records.front().message);
    EXPECT_TRUE(records.front().source.startsWith(QStringLiteral("logger.cpp@")));

    auto const manager = std::find_if(records.begin(), records.end(),
        [](Record const& a_record) { return a_record.message == QStringLiteral("loaded 3 plugins"); });
    ASSERT_NE(records.end(), manager);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^INFO  \\d\\d:\\d\\d:\\d\\d\\.\\d{3} submodule: plugin manager$"))
                    .match(manager->head)
                    .hasMatch())
        << manager->head.toStdString();
    EXPECT_TRUE(manager->source.startsWith(QStringLiteral("logdemo.cpp@")));
    EXPECT_TRUE(output.console.contains(QStringLiteral("Привет, мир").toUtf8()));
    // The demo's first statement comes straight after the initialization record.
    EXPECT_TRUE(records.at(1).head.startsWith(QStringLiteral("CRITICAL")));
}

TEST(LogDemoTest, LevelFromTheCommandLine)
{
    struct Case
    {
        QStringList arguments;
        // The highest level expected on the console; -1 stands for a run without -logger, 0 for a
        // logger that lets nothing through.
        int level;
    };
    // An option's value may not begin with "-": "-1" leaves -loglevel empty.
    Case const cases[] = {
        { {}, -1 },
        { { "-logger" }, 4 },
        { { "-logger", "-loglevel", "12" }, 4 },
        { { "-logger", "-loglevel", "word" }, 0 },
        { { "-logger", "-loglevel", "-1" }, 0 },
        { { "-loglevel", "-logger" }, 0 },
        { { "-logger", "-loglevel", "2" }, 2 },
        { { "-logger", "-loglevel", "9" }, 9 },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        std::set<QString> const seen = messages(runDemo(c.arguments).console);
        // Comparing two booleans checks both directions: levels up to the limit must appear and
        // those above it must not.
        for (int level = 1; level <= 6; ++level)
            EXPECT_EQ(level <= c.level, seen.count(QStringLiteral("level %1").arg(level)) == 1) << level;
        // The initialization record has the level INFO, so it is absent below 4.
        EXPECT_EQ(c.level >= 4, seen.count(QStringLiteral("mlogger inited with log level %1").arg(c.level)) == 1);
    }
}

TEST(LogDemoTest, FileWithoutLoggerIsOpenedAndLeftEmpty)
{
    QTemporaryDir dir;
    // The relative name is resolved in the working folder given to the process.
    Output const output = runDemo({ "-file", "plain.log" }, dir.path());
    EXPECT_TRUE(output.console.isEmpty());
    ASSERT_TRUE(QFile::exists(dir.filePath("plain.log")));
    EXPECT_EQ(0, QFileInfo(dir.filePath("plain.log")).size());
}

// The log holds every message text: another user of the machine reads none
// of it, nor makes the program write it where they choose.
TEST(LogDemoTest, TheLogIsTheOwnersAloneAndGoesThroughNoPlantedName)
{
    QTemporaryDir dir;
    QDir const root(dir.path());
    ASSERT_TRUE(root.mkdir("work"));
    ASSERT_TRUE(root.mkdir("home"));
    QString const work = root.filePath("work");
    QString const home = root.filePath("home");
    QFileDevice::Permissions const ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The owner's, the group's and the others' bits, not what this user may do.
    constexpr int kModeBits = 0x7077;

    // -file without a name puts the log into .ZYL under HOME; the separate home keeps the run out
    // of the user's real one.
    Output const output = runDemo({ "-logger", "-file" }, work, QStringLiteral("C.UTF-8"), home);
    EXPECT_TRUE(QDir(work).isEmpty()) << "nothing in the working folder";
    QDir const own(home + "/.ZYL");
    // A folder needs the execute bit to be entered, so its owner has one bit more than for the
    // log.
    EXPECT_EQ(QFileInfo(own.path()).permissions() & kModeBits,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList const logs = own.entryList({ "zyllog*.log" }, QDir::Files);
    ASSERT_EQ(1, logs.size());
    QFile log(own.filePath(logs.first()));
    EXPECT_EQ(log.permissions() & kModeBits, ownerOnly);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(output.console, log.readAll());

    QFile older(root.filePath("work/older.log"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.close();
    // The file starts out readable by group and others; the run must narrow that and still write
    // its records there.
    ASSERT_TRUE(older.setPermissions(ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    runDemo({ "-logger", "-file", "older.log" }, work);
    EXPECT_EQ(older.permissions() & kModeBits, ownerOnly) << "a log of an older version becomes the owner's";
    EXPECT_GT(older.size(), 0);

    QFile victim(root.filePath("victim"));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("victim");
    victim.close();
    // One link leads to an existing file and the other to a name that does not exist. Following
    // the first would change "victim", following the second would create "made".
    ASSERT_TRUE(QFile::link(victim.fileName(), root.filePath("work/planted.log")));
    ASSERT_TRUE(QFile::link(root.filePath("made"), root.filePath("work/dangling.log")));
    for (char const* planted : { "planted.log", "dangling.log" })
        runDemo({ "-logger", "-file", planted }, work);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ("victim", victim.readAll());
    EXPECT_FALSE(QFile::exists(root.filePath("made")));
    // The link itself must stay as well, not be replaced by a log file. runDemo() also expects
    // exit code 0, so the program carries on without that log.
    EXPECT_TRUE(QFileInfo(root.filePath("work/planted.log")).isSymLink());
}

TEST(LogDemoTest, Filters)
{
    // The last one is the record whose tag value is empty.
    QString const a = "object=a", b = "object=b", c = "object=c", none = "object=";
    struct Case
    {
        QStringList arguments;
        std::set<QString> present;
        std::set<QString> absent;
    };
    // "a,,b" holds an empty value between the commas, which admits records with an empty tag and
    // those without one. With no value given, the tag must exist and not be empty. The message
    // filter also holds back the initialization record. In the last case -messagefilter gets no
    // value and filters nothing.
    Case const cases[] = {
        { { "-logger", "-tagfilterid", "object", "-tagfiltervalue", "a,,b" }, { a, b, none, "untagged" }, { c } },
        { { "-logger", "-tagfilterid", "object" }, { a, b, c }, { none, "untagged", "level 1" } },
        { { "-logger", "-messagefilter", "plug" }, { "loaded 3 plugins" },
            { "untagged", "mlogger inited with log level 4" } },
        { { "-messagefilter", "-logger" }, { "untagged", "level 1" }, {} },
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(test.arguments.join(' ').toStdString());
        std::set<QString> const seen = messages(runDemo(test.arguments).console);
        for (QString const& message : test.present)
            EXPECT_EQ(1u, seen.count(message)) << message.toStdString();
        for (QString const& message : test.absent)
            EXPECT_EQ(0u, seen.count(message)) << message.toStdString();
    }
}

TEST(LogDemoTest, SetupAfterTheFirstRecordAndASecondInitAreRefused)
{
    // The demo reports both refusals on its error stream and still ends with exit code 0. Had the
    // late sink been accepted, it would print another text and the first check would fail.
    QString const errors = QString::fromUtf8(runDemo({ "-logger", "-latesetup" }).errors);
    EXPECT_TRUE(errors.contains(QStringLiteral(
        "late setup: setup functions must be called before a thread has made an attempt to write a log message")))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("second init: assert \"! g_coutSink\" at logger/logger.cpp@")))
        << errors.toStdString();
}

} // namespace
