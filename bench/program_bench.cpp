// The staged program against zyl-sandbox's generated worlds on free ports,
// on an X server (run it under xvfb-run), each run started afresh, against
// baselines that do the same work in the same run:
// - 1,000 contacts: the program's own time from its start to the list's
//   first paint after the model's pass over the contacts (the start-up
//   screen's first paint, and the login click to that paint: the user's
//   typing between them, which the driver plays, is left out), and the
//   resident memory then, against a minimal Qt program that shows the same
//   names in a QTreeWidget and, when `pidgin` is installed, against
//   Pidgin's first window with an empty profile;
// - the round trips of 1,000 texts to the echo user, from the send key to
//   the delivery's answer, against a raw TCP echo on the same loopback;
// - 10,000 and 100,000 contacts in groups the user left open: the time
//   from the login click to that paint, and from the arrival of the
//   account's whole list (the signal of its account) to that paint, against
//   the tree's filling and first paint of as many names; one keystroke in
//   the list's filter field: the longest stall of the event loop until the
//   model's filter pass and its layout are over, against one 16 ms frame;
//   the timed save of a change: the longest stall of the event loop until
//   the list's file is written, against 100 ms;
//   the session's peak resident memory, its save at the quit included,
//   against the memory at the paint; the quit's click to the process's
//   end, against 1 s; and the login click to the paint at 100,000 against
//   the figure at 10,000;
// - at 10,000 and 100,000 a returning user, a second run on the profile the
//   first one left: the login click's longest stall of the event loop until
//   the list's paint against 100 ms, the click to that paint and the
//   resident memory then against the new profile's, and what the heap holds
//   of it: in use, and freed yet kept by the allocator.
// The keystroke and the texts come once the profile's synchronisation with
// the Zyl service is over, as in a user's session after its first seconds.
// Each figure is printed with its goal and the load average beside it.
// With --large only the 10,000-contact world runs, with --huge only the
// 100,000-contact one. ZYL_BENCH_WRAP, when set, is a command line that each
// run of the program starts under (e.g. "heaptrack" or "perf record -g"),
// to see what a figure is made of.

#include "staging/stagedprogram.h"
#include "support/firstwindow.h"
#include "support/loadaverage.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

using namespace NEndToEnd;

struct World
{
    int contacts;
    int runs;
    int roundTrips;
};

constexpr World kSmallWorld { 1000, 3, 1000 };
// Its round trips are no figure: a few keep the run within a step's minute.
constexpr World kLargeWorld { 10000, 2, 10 };
// One run: a run takes minutes on a loaded machine.
constexpr World kHugeWorld { 100000, 1, 10 };
constexpr double kFrameMs = 16.0;
// The longest turn of the GUI thread that a save may take.
constexpr double kSaveStallMs = 100.0;
// The quit's click to the process's end at 100,000 contacts.
constexpr double kQuitToEndMs = 1000.0;
// The program's log keeps its errors only: a user's run writes none.
constexpr int kErrorsOnly = 2;
constexpr int kProgramLimitMs = 300000;
// Pidgin's resident memory is read as long after its first window as the
// program's after its list's paint: once the list has stayed still.
constexpr int kFirstWindowLimitMs = 60000;
constexpr int kSettleMs = 1500;
// The program enters its event loop and starts 500 ms later: a fixed wait,
// also printed apart from the start.
constexpr double kStartWaitMs = 500.0;

qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double millis(qint64 a_ns)
{
    return double(a_ns) / 1e6;
}

struct BaselineRun
{
    double startToShownMs = -1;
    double fillToShownMs = -1;
    double residentKb = -1;
    double proportionalKb = -1;
};

BaselineRun baselineRun(int a_names)
{
    BaselineRun run;
    QProcess tree;
    qint64 const start = steadyNs();
    tree.start(QStringLiteral(ZYL_TREE_BASELINE), { QString::number(a_names) });
    tree.waitForFinished(kProgramLimitMs);
    QStringList const fields = QString::fromLatin1(tree.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (fields.size() != 4 || fields[0] != QLatin1String("shown"))
        return run;
    run.startToShownMs = millis(fields[2].toLongLong() - start);
    run.fillToShownMs = millis(fields[2].toLongLong() - fields[1].toLongLong());
    run.residentKb = fields[3].toDouble();
    return run;
}

// Pidgin's first window with an empty profile, when it is installed.
BaselineRun pidginRun(QString const& a_pidgin)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + home.path() + "/no-bus");
    FirstWindowRun const window
        = firstWindowRun(a_pidgin, { QStringLiteral("--config=") + home.filePath(QStringLiteral("purple")) },
            environment, kFirstWindowLimitMs, kSettleMs);
    BaselineRun run;
    run.startToShownMs = window.startToMappedMs;
    run.residentKb = window.residentKb;
    run.proportionalKb = window.proportionalKb;
    return run;
}

struct ProgramRun
{
    QStringList report;
    double startToShownMs = -1;
    double loginToShownMs = -1;
    // The longest stall of the event loop from the login click to that paint.
    double loginStallMs = -1;
    // -1 when the program's report has no arrival mark.
    double arrivalToShownMs = -1;
    double residentKb = -1;
    double proportionalKb = -1;
    // The allocator's heap at the paint: in use, and free inside it.
    double heapInUseKb = -1;
    double heapFreeKb = -1;
    // The peak resident memory of the whole session, its quit included.
    double peakResidentKb = -1;
    // The file-backed part of the resident memory (the libraries' pages) at
    // the paint and at the end, where it holds what the peak held.
    double fileBackedKb = -1;
    double fileBackedAtEndKb = -1;
    double keystrokeStallMs = -1;
    double keystrokeBusyMs = -1;
    double saveStallMs = -1;
    QString filteredItems;
    QString shownContacts;
    double roundTripP50 = -1;
    double roundTripP99 = -1;
    double rawEchoP50 = -1;
    double rawEchoP99 = -1;
    // From the quit's click to the list's window gone.
    double quitToHiddenMs = -1;
    // From the quit's click to the end of the event loop.
    double quitStallMs = -1;
    // From the quit's click to the process's end: a start meanwhile waits
    // for the profile's lock until then.
    double quitToEndMs = -1;

    // How long the list's items moved to their places before its paint,
    // which waits for them: a new profile's closed groups slide on the
    // list's 250 ms time line, a returning user's open ones stay still.
    double listMoveMs = 0;
    // The program exited by itself with code 0: a crash at the quit comes
    // after the report's end.
    bool endedNormally = false;

    bool finished() const { return endedNormally && report.value(report.size() - 1) == QLatin1String("end"); }

    // The pattern's captures in the report's first line that matches it.
    QStringList line(QString const& a_pattern) const
    {
        QRegularExpression const expression(QLatin1Char('^') + a_pattern + QLatin1Char('$'));
        for (QString const& entry : report)
            if (QRegularExpressionMatch const match = expression.match(entry); match.hasMatch())
                return match.capturedTexts().mid(1);
        return {};
    }
};

void readReport(ProgramRun& a_run, qint64 a_start)
{
    QString const number = QStringLiteral("([0-9.]+)");
    auto const mark = [&a_run](char const* a_name) {
        return a_run.line(QLatin1String(a_name) + QStringLiteral(" (\\d+)")).value(0).toLongLong();
    };
    qint64 const screen = mark("screen painted");
    qint64 const login = mark("login clicked");
    qint64 const painted = mark("list painted");
    a_run.loginToShownMs = millis(painted - login);
    a_run.loginStallMs = a_run.line(QStringLiteral("login longest stall %1 ms").arg(number)).value(0).toDouble();
    if (qint64 const arrived = mark("list arrived"))
        a_run.arrivalToShownMs = millis(painted - arrived);
    a_run.startToShownMs = millis(screen - a_start) + a_run.loginToShownMs;
    a_run.shownContacts = a_run.line(QStringLiteral("contacts shown (\\d+)")).value(0);
    a_run.listMoveMs = a_run.line(QStringLiteral("list moved %1 ms").arg(number)).value(0).toDouble();
    a_run.residentKb = a_run.line(QStringLiteral("rss (\\d+)")).value(0).toDouble();
    a_run.proportionalKb = a_run.line(QStringLiteral("pss (\\d+)")).value(0).toDouble();
    a_run.fileBackedKb = a_run.line(QStringLiteral("file rss (\\d+)")).value(0).toDouble();
    QStringList const heap = a_run.line(QStringLiteral("heap in use (-?\\d+) free (-?\\d+)"));
    a_run.heapInUseKb = heap.value(0, QStringLiteral("-1")).toDouble();
    a_run.heapFreeKb = heap.value(1, QStringLiteral("-1")).toDouble();
    QStringList const keystroke = a_run.line(
        QStringLiteral("filter keystroke longest stall %1 ms busy %1 ms items (\\d+ to \\d+)").arg(number));
    a_run.keystrokeStallMs = keystroke.value(0).toDouble();
    a_run.keystrokeBusyMs = keystroke.value(1).toDouble();
    a_run.filteredItems = keystroke.value(2);
    a_run.saveStallMs = a_run.line(QStringLiteral("save longest stall %1 ms").arg(number)).value(0).toDouble();
    QString const percentiles = QStringLiteral(" round trips p50 %1 us p99 %1 us").arg(number);
    QStringList const program = a_run.line(QStringLiteral("program") + percentiles);
    QStringList const raw = a_run.line(QStringLiteral("raw echo") + percentiles);
    a_run.roundTripP50 = program.value(0).toDouble();
    a_run.roundTripP99 = program.value(1).toDouble();
    a_run.rawEchoP50 = raw.value(0).toDouble();
    a_run.rawEchoP99 = raw.value(1).toDouble();
}

// The driver's marks of the quit, in their own file; a_endNs is the
// process's end on the same steady clock.
void readQuit(ProgramRun& a_run, QString const& a_output, qint64 a_endNs)
{
    QString const text = QString::fromLatin1(contentOf(QDir(a_output).filePath(QStringLiteral("e2e-quit.txt"))));
    QRegularExpressionMatch const clicked = QRegularExpression(QStringLiteral("quit clicked (\\d+)")).match(text);
    QRegularExpressionMatch const hidden = QRegularExpression(QStringLiteral("list hidden (\\d+)")).match(text);
    if (clicked.hasMatch() && hidden.hasMatch())
        a_run.quitToHiddenMs = millis(hidden.captured(1).toLongLong() - clicked.captured(1).toLongLong());
    if (clicked.hasMatch())
        a_run.quitToEndMs = millis(a_endNs - clicked.captured(1).toLongLong());
    QRegularExpressionMatch const stall
        = QRegularExpression(QStringLiteral("quit longest stall ([0-9.]+) ms")).match(text);
    if (stall.hasMatch())
        a_run.quitStallMs = stall.captured(1).toDouble();
}

// The driver's note of the peak, written as the process ended.
void readPeak(ProgramRun& a_run, QString const& a_output)
{
    QString const text = QString::fromLatin1(contentOf(QDir(a_output).filePath(QStringLiteral("e2e-peak.txt"))));
    QRegularExpressionMatch const peak
        = QRegularExpression(QStringLiteral("^peak rss (\\d+)$"), QRegularExpression::MultilineOption).match(text);
    QRegularExpressionMatch const file
        = QRegularExpression(QStringLiteral("^file rss (\\d+)$"), QRegularExpression::MultilineOption).match(text);
    if (peak.hasMatch())
        a_run.peakResidentKb = peak.captured(1).toDouble();
    if (file.hasMatch())
        a_run.fileBackedAtEndKb = file.captured(1).toDouble();
}

// The program under the command line in ZYL_BENCH_WRAP, when it is set.
void startWrapped(QProcess& a_process, QString const& a_program, QStringList const& a_arguments)
{
    QStringList wrap = qEnvironmentVariable("ZYL_BENCH_WRAP").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (wrap.isEmpty()) {
        a_process.start(a_program, a_arguments);
        return;
    }
    QString const tool = wrap.takeFirst();
    a_process.start(tool, wrap + QStringList { a_program } + a_arguments);
}

// One user's home, its installation and the sandbox it signs on to: a
// returning user's run comes on the profile the first run left.
struct Session
{
    explicit Session(int a_contacts)
        : sandbox(root.filePath(QStringLiteral("certificates")),
            { QStringLiteral("--contacts"), QString::number(a_contacts) }, root.filePath(QStringLiteral("sandbox.log")))
        , program(prepareInstallation(root.filePath(QStringLiteral("prefix"))))
        , home(root.filePath(QStringLiteral("home")))
        , ready(!sandbox.oscarPort.isEmpty() && !program.isEmpty()
              && writeSettings(home, QStringLiteral("100100"), sandbox))
    {
    }

    QTemporaryDir root;
    CSandbox sandbox;
    QString program;
    QString home;
    bool ready;
};

ProgramRun programRun(Session& a_session, int a_contacts, int a_roundTrips, bool a_returning)
{
    ProgramRun run;
    QTemporaryDir& root = a_session.root;
    QString const name = a_returning ? QStringLiteral("returning") : QStringLiteral("new");
    QString const output = root.filePath(QStringLiteral("output-") + name);
    QDir().mkpath(output);
    if (!a_session.ready) {
        run.report << QStringLiteral("no sandbox or no installation");
        return run;
    }
    QString const& program = a_session.program;
    QProcessEnvironment environment = driverEnvironment(a_session.home, output, QStringLiteral("measure"));
    if (a_returning)
        environment.insert(QStringLiteral("ZYL_E2E_RETURNING"), QStringLiteral("1"));
    environment.insert(QStringLiteral("ZYL_E2E_LOGIN"), QStringLiteral("100100"));
    environment.insert(QStringLiteral("ZYL_E2E_PASSWORD"), QStringLiteral("demo100"));
    environment.insert(QStringLiteral("ZYL_E2E_OSCAR_PORT"), a_session.sandbox.oscarPort);
    environment.insert(QStringLiteral("ZYL_E2E_CONTACTS"), QString::number(a_contacts));
    environment.insert(QStringLiteral("ZYL_E2E_ROUND_TRIPS"), QString::number(a_roundTrips));
    QProcess messenger;
    messenger.setProcessEnvironment(environment);
    messenger.setStandardOutputFile(QProcess::nullDevice());
    messenger.setStandardErrorFile(QProcess::nullDevice());
    qint64 const start = steadyNs();
    startWrapped(
        messenger, program, loggingArguments(root.filePath(QStringLiteral("messenger-%1.log").arg(name)), kErrorsOnly));
    bool const inTime = messenger.waitForFinished(kProgramLimitMs);
    qint64 const end = steadyNs();
    if (!inTime) {
        messenger.kill();
        messenger.waitForFinished();
    }
    run.endedNormally = inTime && messenger.exitStatus() == QProcess::NormalExit && messenger.exitCode() == 0;
    run.report = QString::fromUtf8(contentOf(QDir(output).filePath(QStringLiteral("e2e-report.txt"))))
                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    readReport(run, start);
    readQuit(run, output, end);
    readPeak(run, output);
    // The logs of a run that did not reach its end stay for a look.
    if (!run.finished()) {
        root.setAutoRemove(false);
        if (inTime && !run.endedNormally)
            run.report << (messenger.exitStatus() == QProcess::CrashExit
                    ? QStringLiteral("the program crashed")
                    : QStringLiteral("the program exited with code %1").arg(messenger.exitCode()));
        run.report << QStringLiteral("its logs are in ") + root.path();
    }
    return run;
}

struct Spread
{
    double median;
    double low;
    double high;
};

// A run whose report lacks the figure (-1) is left out, so that it cannot
// pass for the lowest one; with none left the spread is -1.
template <class Run, class F> Spread spreadOf(std::vector<Run> const& a_runs, F a_value)
{
    std::vector<double> values;
    for (Run const& run : a_runs)
        if (double const value = a_value(run); value >= 0)
            values.push_back(value);
    if (values.empty())
        return { -1, -1, -1 };
    std::sort(values.begin(), values.end());
    return { values[values.size() / 2], values.front(), values.back() };
}

QString shown(Spread const& a_spread, char const* a_unit)
{
    return QStringLiteral("%1 %4 (%2-%3)")
        .arg(a_spread.median, 0, 'f', 1)
        .arg(a_spread.low, 0, 'f', 1)
        .arg(a_spread.high, 0, 'f', 1)
        .arg(QLatin1String(a_unit));
}

void print(QString const& a_figure, Spread const& a_program, QString const& a_baseline, Spread const& a_measured,
    char const* a_unit, char const* a_goal, QString const& a_load)
{
    std::printf("%s: program %s, %s %s, ratio %.2f (goal: %s); load %s\n", qPrintable(a_figure),
        qPrintable(shown(a_program, a_unit)), qPrintable(a_baseline), qPrintable(shown(a_measured, a_unit)),
        a_program.median / a_measured.median, a_goal, qPrintable(a_load));
    std::fflush(stdout);
}

// A run that did not reach its end, told with its report; false then.
bool reached(ProgramRun const& a_run, int a_contacts)
{
    if (a_run.finished())
        return true;
    std::fprintf(stderr, "program_bench: a run of %d contacts did not finish:\n%s\n", a_contacts,
        qPrintable(a_run.report.join(QLatin1Char('\n'))));
    return false;
}

// The world's runs, the program's and the baselines' in turn; false with
// the report of the first run that did not reach its end. Pidgin runs when
// it is given; with a_returning each program's run is followed by a
// returning user's on its profile.
bool runWorld(World const& a_world, QString const& a_pidgin, std::vector<ProgramRun>& a_programs,
    std::vector<BaselineRun>& a_trees, std::vector<BaselineRun>& a_pidgins, QString& a_load,
    std::vector<ProgramRun>* a_returning = nullptr)
{
    a_load = loadAverages();
    for (int run = 0; run < a_world.runs; ++run) {
        a_trees.push_back(baselineRun(a_world.contacts));
        if (a_trees.back().startToShownMs < 0) {
            std::fprintf(stderr, "program_bench: the tree of %d names was not shown\n", a_world.contacts);
            return false;
        }
        if (!a_pidgin.isEmpty()) {
            a_pidgins.push_back(pidginRun(a_pidgin));
            if (a_pidgins.back().startToShownMs < 0 || a_pidgins.back().residentKb < 0) {
                std::fprintf(stderr, "program_bench: Pidgin showed no window\n");
                return false;
            }
        }
        Session session(a_world.contacts);
        a_programs.push_back(programRun(session, a_world.contacts, a_world.roundTrips, false));
        if (!reached(a_programs.back(), a_world.contacts))
            return false;
        if (!a_returning)
            continue;
        a_returning->push_back(programRun(session, a_world.contacts, a_world.roundTrips, true));
        if (!reached(a_returning->back(), a_world.contacts))
            return false;
    }
    a_load += QStringLiteral(" to ") + loadAverages();
    return true;
}

template <class Run> Spread startOf(std::vector<Run> const& a_runs)
{
    return spreadOf(a_runs, [](Run const& a_run) { return a_run.startToShownMs; });
}

// A figure without the fixed waits in it.
Spread without(Spread const& a_spread, double a_fixedMs)
{
    return { a_spread.median - a_fixedMs, a_spread.low - a_fixedMs, a_spread.high - a_fixedMs };
}

// The start without the waits that happened in each run: the program's
// fixed one, and the list's move as long as it lasted.
Spread withoutWaits(std::vector<ProgramRun> const& a_runs)
{
    return spreadOf(
        a_runs, [](ProgramRun const& a_run) { return a_run.startToShownMs - kStartWaitMs - a_run.listMoveMs; });
}

// From one figure to a later one; -1, left out of a spread, when a run
// lacks either.
double growth(double a_from, double a_to)
{
    return a_from < 0 || a_to < 0 ? -1 : std::max(a_to - a_from, 0.0);
}

template <class Run> Spread residentOf(std::vector<Run> const& a_runs)
{
    return spreadOf(a_runs, [](Run const& a_run) { return a_run.residentKb; });
}

// What each contact past the small world's adds to the resident memory at
// the list's paint; the range pairs the extremes.
template <class Run> Spread residentPerContact(std::vector<Run> const& a_large, std::vector<Run> const& a_small)
{
    Spread const large = residentOf(a_large);
    Spread const small = residentOf(a_small);
    double const contacts = kLargeWorld.contacts - kSmallWorld.contacts;
    return { (large.median - small.median) / contacts, (large.low - small.high) / contacts,
        (large.high - small.low) / contacts };
}

template <class Run> Spread loginOf(std::vector<Run> const& a_runs)
{
    return spreadOf(a_runs, [](Run const& a_run) { return a_run.loginToShownMs; });
}

// A figure of the user step's line in each run's report, -1 where a run
// lacks it.
Spread userStepOf(std::vector<ProgramRun> const& a_runs, QString const& a_step, int a_field)
{
    return spreadOf(a_runs, [&a_step, a_field](ProgramRun const& a_run) {
        QStringList const figures
            = a_run.line(a_step + QStringLiteral(" longest stall ([0-9.]+) ms busy ([0-9.]+) ms"));
        return figures.isEmpty() ? -1.0 : figures.value(a_field).toDouble();
    });
}

// The user's own steps on the list, each through the path the user takes:
// the longest stall of each against the 100 ms a save may take; a group's
// rename, one pass over a third of the list, all its work against the login
// click to the list's first paint, which built the whole list; and the
// quit's click to the list's window gone, and the quit's longest stall.
void printUserSteps(World const& a_world, std::vector<ProgramRun> const& a_runs, QString const& a_load)
{
    QString const world = QStringLiteral("%1 contacts, ").arg(a_world.contacts);
    QString const runs = QStringLiteral(", %1 runs").arg(a_world.runs);
    Spread const stallGoal { kSaveStallMs, kSaveStallMs, kSaveStallMs };
    QString const goalName = QStringLiteral("100 ms");
    for (auto const& [step, name] : { std::pair { "group rename", "a group's rename through its caption editor" },
             std::pair { "contact rename", "a contact's rename through its caption editor" },
             std::pair { "move", "a contact's move to another group through its menu" },
             std::pair { "merge", "a contact's merge with another through its entry's links" } })
        print(world + QLatin1String(name) + QStringLiteral(", longest stall until the list is at rest") + runs,
            userStepOf(a_runs, QLatin1String(step), 0), goalName, stallGoal, "ms", "at most 1.0", a_load);
    print(world + QStringLiteral("a group's rename through its caption editor, all its work") + runs,
        userStepOf(a_runs, QStringLiteral("group rename"), 1), QStringLiteral("login click to first paint"),
        loginOf(a_runs), "ms", "at most 1.0", a_load);
    Spread const quit = spreadOf(a_runs, [](ProgramRun const& a_run) { return a_run.quitToHiddenMs; });
    print(world + QStringLiteral("quit click to the list's window gone") + runs, quit, goalName, stallGoal, "ms",
        "at most 1.0", a_load);
    Spread const quitStall = spreadOf(a_runs, [](ProgramRun const& a_run) { return a_run.quitStallMs; });
    print(world + QStringLiteral("quit, longest stall from the click to the end of the event loop") + runs, quitStall,
        goalName, stallGoal, "ms", "at most 1.0", a_load);
    Spread const quitEndGoal { kQuitToEndMs, kQuitToEndMs, kQuitToEndMs };
    print(world + QStringLiteral("quit click to the process's end") + runs,
        spreadOf(a_runs, [](ProgramRun const& a_run) { return a_run.quitToEndMs; }), QStringLiteral("1 s"), quitEndGoal,
        "ms", a_world.contacts == kHugeWorld.contacts ? "at most 1.0" : "none", a_load);
}

// A returning user's login on the profile a new one's run left: the
// click's longest stall against the 100 ms a turn may take, the click to
// the list's paint and the memory then against the new profile's.
void printReturningUser(World const& a_world, std::vector<ProgramRun> const& a_returning,
    std::vector<ProgramRun> const& a_new, QString const& a_load)
{
    QString const world = QStringLiteral("%1 contacts, returning user, ").arg(a_world.contacts);
    QString const runs = QStringLiteral(", %1 runs").arg(a_returning.size());
    Spread const stallGoal { kSaveStallMs, kSaveStallMs, kSaveStallMs };
    print(world + QStringLiteral("login click, longest stall until the list's paint") + runs,
        spreadOf(a_returning, [](ProgramRun const& a_run) { return a_run.loginStallMs; }), QStringLiteral("100 ms"),
        stallGoal, "ms", "at most 1.0", a_load);
    QString const newProfile = QStringLiteral("a new profile's");
    print(world + QStringLiteral("login click to first paint") + runs, loginOf(a_returning), newProfile, loginOf(a_new),
        "ms", "at most 1.2", a_load);
    print(world + QStringLiteral("resident memory at the paint") + runs, residentOf(a_returning), newProfile,
        residentOf(a_new), "kB", "at most 1.1", a_load);
    // Live data, against memory freed that the allocator still keeps.
    auto const inUse = [](ProgramRun const& a_run) { return a_run.heapInUseKb; };
    auto const freed = [](ProgramRun const& a_run) { return a_run.heapFreeKb; };
    print(world + QStringLiteral("heap in use at the paint") + runs, spreadOf(a_returning, inUse), newProfile,
        spreadOf(a_new, inUse), "kB", "none", a_load);
    print(world + QStringLiteral("heap freed and kept by the allocator at the paint") + runs,
        spreadOf(a_returning, freed), newProfile, spreadOf(a_new, freed), "kB", "none", a_load);
}

// The runs of a world of open groups, each with a returning user's after
// it, and their figures; false when a run did not reach its end.
bool runLargeWorld(
    World const& a_world, std::vector<ProgramRun>& a_runs, std::vector<BaselineRun>& a_trees, QString& a_load)
{
    std::vector<BaselineRun> noPidgins;
    std::vector<ProgramRun> returning;
    if (!runWorld(a_world, QString(), a_runs, a_trees, noPidgins, a_load, &returning))
        return false;
    QString const world = QStringLiteral("%1 contacts, ").arg(a_world.contacts);
    QString const runs = QStringLiteral(", %1 runs").arg(a_world.runs);
    QString const fill = QStringLiteral("QTreeWidget fill and paint");
    Spread const treeFill = spreadOf(a_trees, [](BaselineRun const& a_run) { return a_run.fillToShownMs; });
    print(world + QStringLiteral("login click to first paint") + runs, loginOf(a_runs), fill, treeFill, "ms", "none",
        a_load);
    auto const marked = std::count_if(
        a_runs.begin(), a_runs.end(), [](ProgramRun const& a_run) { return a_run.arrivalToShownMs >= 0; });
    Spread const arrival = spreadOf(a_runs, [](ProgramRun const& a_run) { return a_run.arrivalToShownMs; });
    // Open groups take their places at once: the goal leaves room for the
    // 250 ms move of a list whose groups are closed.
    print(world + QStringLiteral("list arrived to first paint") + runs
            + QStringLiteral(" (%1 with the arrival mark)").arg(marked),
        arrival, fill, treeFill, "ms",
        a_world.contacts == kLargeWorld.contacts ? "program at most 450 ms, 200 ms past the list's move" : "none",
        a_load);
    Spread const frame { kFrameMs, kFrameMs, kFrameMs };
    QString const oneFrame = QStringLiteral("one frame");
    print(world + QStringLiteral("filter keystroke, longest stall until its pass is over") + runs,
        spreadOf(a_runs, [](ProgramRun const& a_run) { return a_run.keystrokeStallMs; }), oneFrame, frame, "ms",
        "at most 1.0", a_load);
    // The keystroke's whole work grows with the list: its goal is set at
    // 10,000 contacts, while at any size each turn must stay within a frame.
    print(world + QStringLiteral("filter keystroke, all its work") + runs,
        spreadOf(a_runs, [](ProgramRun const& a_run) { return a_run.keystrokeBusyMs; }), oneFrame, frame, "ms",
        a_world.contacts == kLargeWorld.contacts ? "program at most 100 ms" : "none", a_load);
    Spread const saveGoal { kSaveStallMs, kSaveStallMs, kSaveStallMs };
    print(world + QStringLiteral("timed save of a change, longest stall until its file is written") + runs,
        spreadOf(a_runs, [](ProgramRun const& a_run) { return a_run.saveStallMs; }), QStringLiteral("100 ms"), saveGoal,
        "ms", "at most 1.0", a_load);
    print(world + QStringLiteral("peak resident memory of the session (VmHWM), its save and quit included") + runs,
        spreadOf(a_runs, [](ProgramRun const& a_run) { return a_run.peakResidentKb; }),
        QStringLiteral("resident memory at the paint"), residentOf(a_runs), "kB",
        a_world.contacts == kHugeWorld.contacts ? "at most 1.2" : "none", a_load);
    // The peak's growth over the paint is the program's work and the
    // libraries it maps meanwhile (QtWebKit's with the first chat).
    print(world + QStringLiteral("growth of the file-backed memory from the paint to the end") + runs,
        spreadOf(a_runs, [](ProgramRun const& a_run) { return growth(a_run.fileBackedKb, a_run.fileBackedAtEndKb); }),
        QStringLiteral("the peak's growth over the paint"),
        spreadOf(a_runs, [](ProgramRun const& a_run) { return growth(a_run.residentKb, a_run.peakResidentKb); }), "kB",
        "none", a_load);
    std::printf("%scontacts' entries at the paint: %s, visible scene items before and after the keystroke: %s\n",
        qPrintable(world), qPrintable(a_runs.back().shownContacts), qPrintable(a_runs.back().filteredItems));
    printUserSteps(a_world, a_runs, a_load);
    printReturningUser(a_world, returning, a_runs, a_load);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // --large and --huge: the 10,000- or the 100,000-contact world alone,
    // for a look at its figures (the arrival to the paint, the memory)
    // without the minutes of the other worlds.
    for (auto const& [option, world] : { std::pair { "--large", kLargeWorld }, std::pair { "--huge", kHugeWorld } })
        if (application.arguments().contains(QLatin1String(option))) {
            std::vector<ProgramRun> runs;
            std::vector<BaselineRun> trees;
            QString load;
            return runLargeWorld(world, runs, trees, load) ? 0 : 1;
        }
    QString const pidgin = QStandardPaths::findExecutable(QStringLiteral("pidgin"));
    if (pidgin.isEmpty())
        std::printf("pidgin is not installed: its first window is no baseline in this run\n");
    std::vector<ProgramRun> small;
    std::vector<BaselineRun> smallTrees;
    std::vector<BaselineRun> pidgins;
    QString load;
    if (!runWorld(kSmallWorld, pidgin, small, smallTrees, pidgins, load))
        return 1;
    QString const runs = QStringLiteral(", %1 runs").arg(kSmallWorld.runs);
    QString const texts = QStringLiteral(", %1 texts").arg(kSmallWorld.roundTrips);
    QString const start = QStringLiteral("start to %1 contacts shown").arg(kSmallWorld.contacts) + runs;
    QString const startWithoutWait = QStringLiteral("the same without the program's fixed %1 ms wait before its start")
                                         .arg(kStartWaitMs, 0, 'f', 0);
    QString const startWithoutWaits = startWithoutWait
        + QStringLiteral(" and the list's move as long as it lasted (%1)")
              .arg(shown(spreadOf(small, [](ProgramRun const& a_run) { return a_run.listMoveMs; }), "ms"));
    QString const resident = QStringLiteral("resident memory then") + runs;
    QString const tree = QStringLiteral("QTreeWidget");
    print(start, startOf(small), tree, startOf(smallTrees), "ms", "none", load);
    print(startWithoutWait, without(startOf(small), kStartWaitMs), tree, startOf(smallTrees), "ms", "none", load);
    print(resident, residentOf(small), tree, residentOf(smallTrees), "kB", "none", load);
    if (!pidgins.empty()) {
        QString const window = QStringLiteral("Pidgin's first window");
        print(start, startOf(small), window, startOf(pidgins), "ms", "at most 0.5", load);
        print(startWithoutWait, without(startOf(small), kStartWaitMs), window, startOf(pidgins), "ms", "none", load);
        print(startWithoutWaits, withoutWaits(small), window, startOf(pidgins), "ms", "none", load);
        print(resident, residentOf(small), window, residentOf(pidgins), "kB", "at most 1.0", load);
        // For information: the shared libraries' pages counted by share.
        print(QStringLiteral("proportional memory then") + runs,
            spreadOf(small, [](ProgramRun const& a_run) { return a_run.proportionalKb; }), window,
            spreadOf(pidgins, [](BaselineRun const& a_run) { return a_run.proportionalKb; }), "kB", "none", load);
    }
    std::printf("of which the start-up screen's first paint %.1f ms, the login click to the list's paint %.1f ms\n",
        spreadOf(small, [](ProgramRun const& a_run) { return a_run.startToShownMs - a_run.loginToShownMs; }).median,
        spreadOf(small, [](ProgramRun const& a_run) { return a_run.loginToShownMs; }).median);
    QString const echo = QStringLiteral("raw TCP echo");
    print(QStringLiteral("message round trip p50") + texts + runs,
        spreadOf(small, [](ProgramRun const& a_run) { return a_run.roundTripP50; }), echo,
        spreadOf(small, [](ProgramRun const& a_run) { return a_run.rawEchoP50; }), "us", "none", load);
    print(QStringLiteral("message round trip p99") + texts + runs,
        spreadOf(small, [](ProgramRun const& a_run) { return a_run.roundTripP99; }), echo,
        spreadOf(small, [](ProgramRun const& a_run) { return a_run.rawEchoP99; }), "us", "program at most 5,000 us",
        load);

    std::vector<ProgramRun> large;
    std::vector<BaselineRun> largeTrees;
    if (!runLargeWorld(kLargeWorld, large, largeTrees, load))
        return 1;
    print(QStringLiteral("resident memory per contact from %1 to %2 contacts")
              .arg(kSmallWorld.contacts)
              .arg(kLargeWorld.contacts),
        residentPerContact(large, small), tree, residentPerContact(largeTrees, smallTrees), "kB",
        "program at most 5 kB", load);
    std::vector<ProgramRun> huge;
    std::vector<BaselineRun> hugeTrees;
    if (!runLargeWorld(kHugeWorld, huge, hugeTrees, load))
        return 1;
    print(QStringLiteral("login click to first paint, %1 contacts").arg(kHugeWorld.contacts), loginOf(huge),
        QStringLiteral("%1 contacts").arg(kLargeWorld.contacts), loginOf(large), "ms", "at most 10", load);
    return 0;
}
