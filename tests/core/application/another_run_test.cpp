#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <map>
#include <memory>

// Two runs of the real program on one home, each writing its log beside
// the home, started and killed as a user's second click and kill -9 would.
namespace {

char const kProfilesTaken[] = "the user's profiles are this run's";
char const kWaiting[] = "another run holds the user's profiles; waiting for it to end";
char const kGivingUp[] = "another run still holds the user's profiles; this one ends";
char const kRunning[] = "application running";
char const kLockRefused[] = "; this run ends";
// A loaded machine starts the program late; the wait itself is 15 s.
constexpr int kLogLimitMs = 90000;

class AnotherRun : public testing::Test
{
protected:
    ~AnotherRun() override
    {
        for (auto& [name, run] : m_runs) {
            run->kill();
            run->waitForFinished();
        }
    }

    QProcess& start(QString const& a_name)
    {
        auto run = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), homePath());
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        run->setProcessEnvironment(environment);
        run->setStandardOutputFile(QProcess::nullDevice());
        run->setStandardErrorFile(QProcess::nullDevice());
        run->start(QStringLiteral(ZYL_MESSENGER),
            { QStringLiteral("-logger"), QStringLiteral("-loglevel"), QStringLiteral("6"), QStringLiteral("-file"),
                logPath(a_name) });
        EXPECT_TRUE(run->waitForStarted());
        return *(m_runs[a_name] = std::move(run));
    }

    QByteArray logOf(QString const& a_name) const
    {
        QFile file(logPath(a_name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Looked at every 50 ms until it holds the text or the run has ended.
    bool waitForLog(QString const& a_name, char const* a_text) const
    {
        QElapsedTimer since;
        since.start();
        while (!logOf(a_name).contains(a_text)) {
            if (since.hasExpired(kLogLimitMs) || m_runs.at(a_name)->state() == QProcess::NotRunning)
                return logOf(a_name).contains(a_text);
            QThread::msleep(50);
        }
        return true;
    }

    QString homePath() const { return m_home.filePath(QStringLiteral("home")); }

private:
    QString logPath(QString const& a_name) const { return m_home.filePath(a_name + QStringLiteral(".log")); }

    QTemporaryDir m_home;
    std::map<QString, std::unique_ptr<QProcess>> m_runs;
};

} // namespace

// The kernel frees the lock of a run killed in its quit's last seconds: the
// second start, waiting meanwhile, goes on with the profiles then, and not
// before.
TEST_F(AnotherRun, AStartWaitsWhileAnotherRunHoldsTheProfilesAndGoesOnOnceThatRunIsKilled)
{
    QProcess& first = start(QStringLiteral("first"));
    ASSERT_TRUE(waitForLog(QStringLiteral("first"), kProfilesTaken)) << logOf(QStringLiteral("first")).constData();
    start(QStringLiteral("second"));
    ASSERT_TRUE(waitForLog(QStringLiteral("second"), kWaiting)) << logOf(QStringLiteral("second")).constData();
    EXPECT_FALSE(logOf(QStringLiteral("second")).contains(kProfilesTaken));
    first.kill();
    ASSERT_TRUE(first.waitForFinished());
    EXPECT_TRUE(waitForLog(QStringLiteral("second"), kProfilesTaken)) << logOf(QStringLiteral("second")).constData();
}

// A run that outlasts the wait is told of, and the start reads no profile:
// its plug-ins never load.
TEST_F(AnotherRun, AStartThatAnotherRunOutlastsSaysSoAndStartsNothing)
{
    start(QStringLiteral("first"));
    ASSERT_TRUE(waitForLog(QStringLiteral("first"), kProfilesTaken)) << logOf(QStringLiteral("first")).constData();
    start(QStringLiteral("second"));
    ASSERT_TRUE(waitForLog(QStringLiteral("second"), kGivingUp)) << logOf(QStringLiteral("second")).constData();
    QByteArray const second = logOf(QStringLiteral("second"));
    EXPECT_FALSE(second.contains(kProfilesTaken));
    EXPECT_FALSE(second.contains(kRunning));
}

// A lock file that cannot be opened (here a folder in its place, as a file
// of another user would be) is told of, and no profile is read beside a run
// that it could not keep out.
TEST_F(AnotherRun, AStartThatCannotOpenTheLockSaysSoAndStartsNothing)
{
    ASSERT_TRUE(QDir().mkpath(homePath() + QStringLiteral("/.ZYL/running.lock")));
    start(QStringLiteral("first"));
    ASSERT_TRUE(waitForLog(QStringLiteral("first"), kLockRefused)) << logOf(QStringLiteral("first")).constData();
    QByteArray const first = logOf(QStringLiteral("first"));
    EXPECT_FALSE(first.contains(kProfilesTaken));
    EXPECT_FALSE(first.contains(kRunning));
}
