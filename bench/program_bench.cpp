// The staged program against zyl-sandbox's generated world of 1,000
// contacts, on an X server (run it under xvfb-run), against a minimal Qt
// program that shows the same 1,000 names in a QTreeWidget, both started
// afresh several times in the same run: the time from the start to the
// contacts shown (the program: all of them in the kernel once signed on,
// through the start-up screen), the resident memory then, and the round
// trips of 1,000 texts to the echo user from the send key to the delivery's
// answer against a raw TCP echo on the same loopback. The program's runs
// need the OSCAR port 5190 free.

#include "staging/stagedprogram.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace NEndToEnd;

constexpr int kContacts = 1000;
constexpr int kRuns = 5;
constexpr int kPollMs = 2;
constexpr int kProgramLimitMs = 240000;
char const* const kBaselineSwitch = "--tree-baseline";

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray const& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The baseline's own process: the names in a tree, shown; prints the
// resident memory once the window is exposed.
int showTree(int a_argc, char** a_argv)
{
    QApplication application(a_argc, a_argv);
    QTreeWidget tree;
    tree.setHeaderHidden(true);
    for (int index = 0; index < kContacts; ++index)
        new QTreeWidgetItem(&tree, { QStringLiteral("Contact %1").arg(index + 1) });
    tree.resize(300, 900);
    tree.show();
    while (!tree.windowHandle() || !tree.windowHandle()->isExposed())
        QApplication::processEvents(QEventLoop::AllEvents, kPollMs);
    std::printf("shown %ld\n", residentKb());
    std::fflush(stdout);
    return 0;
}

struct Run
{
    double shownMs = -1;
    long residentKb = -1;
    QStringList report;
};

Run baselineRun(QString const& a_self)
{
    Run run;
    QProcess tree;
    QElapsedTimer clock;
    clock.start();
    tree.start(a_self, { QLatin1String(kBaselineSwitch) });
    QByteArray out;
    while (tree.state() != QProcess::NotRunning || tree.bytesAvailable() > 0) {
        tree.waitForReadyRead(kPollMs);
        out += tree.readAllStandardOutput();
        if (out.contains('\n'))
            break;
    }
    run.shownMs = double(clock.nsecsElapsed()) / 1e6;
    run.residentKb = out.mid(6).trimmed().toLong();
    tree.waitForFinished();
    return run;
}

Run programRun()
{
    Run run;
    QTemporaryDir root;
    QString const output = root.filePath(QStringLiteral("output"));
    QDir().mkpath(output);
    CSandbox const sandbox(root.filePath(QStringLiteral("certificates")),
        { QStringLiteral("--contacts"), QString::number(kContacts) }, root.filePath(QStringLiteral("sandbox.log")),
        QStringLiteral("5190"));
    QString const program = prepareInstallation(root.filePath(QStringLiteral("prefix")));
    QString const home = root.filePath(QStringLiteral("home"));
    if (sandbox.oscarPort.isEmpty() || program.isEmpty() || !writeSettings(home, QStringLiteral("100100"), sandbox)) {
        std::fprintf(stderr, "program_bench: no sandbox on port 5190 or no installation\n");
        return run;
    }
    QProcessEnvironment environment = driverEnvironment(home, output, QStringLiteral("measure"));
    environment.insert(QStringLiteral("ZYL_E2E_LOGIN"), QStringLiteral("100100"));
    environment.insert(QStringLiteral("ZYL_E2E_PASSWORD"), QStringLiteral("demo100"));
    environment.insert(QStringLiteral("ZYL_E2E_CONTACTS"), QString::number(kContacts));
    QProcess messenger;
    messenger.setProcessEnvironment(environment);
    messenger.setStandardOutputFile(QProcess::nullDevice());
    messenger.setStandardErrorFile(QProcess::nullDevice());
    QString const reportFile = QDir(output).filePath(QStringLiteral("e2e-report.txt"));
    QElapsedTimer clock;
    clock.start();
    messenger.start(program, loggingArguments(root.filePath(QStringLiteral("messenger.log"))));
    while (messenger.state() != QProcess::NotRunning && clock.elapsed() < kProgramLimitMs) {
        if (run.shownMs < 0 && contentOf(reportFile).contains("done contacts arrived"))
            run.shownMs = double(clock.nsecsElapsed()) / 1e6;
        messenger.waitForFinished(kPollMs);
    }
    if (messenger.state() != QProcess::NotRunning) {
        messenger.kill();
        messenger.waitForFinished();
    }
    run.report = QString::fromUtf8(contentOf(reportFile)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.residentKb = run.report.filter(QRegularExpression(QStringLiteral("^rss "))).value(0).mid(4).toLong();
    return run;
}

struct Spread
{
    double median;
    double low;
    double high;
};

template <class F> Spread spreadOf(std::vector<Run> const& a_runs, F a_value)
{
    std::vector<double> values;
    for (Run const& run : a_runs)
        values.push_back(a_value(run));
    std::sort(values.begin(), values.end());
    return { values[values.size() / 2], values.front(), values.back() };
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], kBaselineSwitch) == 0)
        return showTree(argc, argv);
    QCoreApplication application(argc, argv);
    std::vector<Run> baselines;
    std::vector<Run> programs;
    for (int run = 0; run < kRuns; ++run) {
        baselines.push_back(baselineRun(QCoreApplication::applicationFilePath()));
        programs.push_back(programRun());
        if (programs.back().shownMs < 0 || !programs.back().report.contains(QStringLiteral("end"))) {
            std::fprintf(stderr, "program_bench: a run of the program did not finish:\n%s\n",
                qPrintable(programs.back().report.join(QLatin1Char('\n'))));
            return 1;
        }
    }
    Spread const treeShown = spreadOf(baselines, [](Run const& a_run) { return a_run.shownMs; });
    Spread const programShown = spreadOf(programs, [](Run const& a_run) { return a_run.shownMs; });
    Spread const treeMemory = spreadOf(baselines, [](Run const& a_run) { return double(a_run.residentKb); });
    Spread const programMemory = spreadOf(programs, [](Run const& a_run) { return double(a_run.residentKb); });
    std::printf("start to %d contacts shown, %d runs: program %.0f ms (%.0f-%.0f), QTreeWidget %.0f ms (%.0f-%.0f), "
                "ratio %.1f\n",
        kContacts, kRuns, programShown.median, programShown.low, programShown.high, treeShown.median, treeShown.low,
        treeShown.high, programShown.median / treeShown.median);
    std::printf("resident memory then: program %.0f kB (%.0f-%.0f), QTreeWidget %.0f kB (%.0f-%.0f), ratio %.1f\n",
        programMemory.median, programMemory.low, programMemory.high, treeMemory.median, treeMemory.low, treeMemory.high,
        programMemory.median / treeMemory.median);
    for (QString const& line : programs.back().report.filter(QStringLiteral("round trips")))
        std::printf("%s\n", qPrintable(line));
    return 0;
}
