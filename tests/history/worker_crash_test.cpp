/*
 * Checks that messages whose inserts were answered are still in the database after the recording
 * process is killed. The test program starts itself again, filtered to the CrashChild test, and
 * passes its folder in an environment variable; without that variable the child test skips itself.
 * The child prints "stored", the message's index and its local id for each answer. The parent
 * gathers these lines, kills the child and looks up each id through its own SQLite connection.
 */
#include "fakes/history_world.h"

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <cstdio>

namespace {

char const kChildFolder[] = "ZYL_HISTORY_CRASH_CHILD";
int const kAnsweredBeforeKill = 200;

QString streamText(int a_index)
{
    return QStringLiteral("stream message %1").arg(a_index);
}

using CrashChild = HistoryWorld;

// The recording side of HistoryCrash: one message a millisecond, each
// reported on stdout once its insert is answered, until it is killed.
TEST_F(CrashChild, RecordsUntilKilled)
{
    QByteArray const folder = qgetenv(kChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "started by HistoryCrash only";
    makeWorker(QString::fromLocal8Bit(folder));
    start();
    quint64 const conversationId = storeConversation(conversation());
    int next = 0;
    QTimer stream;
    QObject::connect(&stream, &QTimer::timeout, [&] {
        // The answer comes after next has moved on, so the callback keeps its own copy of the
        // index.
        int const index = next++;
        m_worker->insertMessage(message(conversationId, streamText(index)), 0).add_callback([index](quint64 a_id) {
            std::printf("stored %d %llu\n", index, static_cast<unsigned long long>(a_id));
            // Output to a pipe is buffered in blocks, so unflushed lines would be lost with the
            // process.
            std::fflush(stdout);
        });
    });
    stream.start(1);
    // The condition never holds; the wait only keeps the event loop running for the timer.
    waitFor([] { return false; });
    ADD_FAILURE() << "not killed";
}

using HistoryCrash = HistoryWorld;

TEST_F(HistoryCrash, EveryAnsweredMessageSurvivesAKill)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildFolder), m_dir.path() + QLatin1Char('/'));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(
        QCoreApplication::applicationFilePath(), { QStringLiteral("--gtest_filter=CrashChild.RecordsUntilKilled") });
    ASSERT_TRUE(child.waitForStarted());

    QByteArray output;
    QMap<int, quint64> answered;
    auto readAnswers = [&] {
        output += child.readAllStandardOutput();
        int end = 0;
        while ((end = output.indexOf('\n')) >= 0) {
            QList<QByteArray> const words = output.left(end).split(' ');
            // Only whole lines are cut off; an unfinished one stays in output until the rest
            // arrives.
            output.remove(0, end + 1);
            // The test framework prints to the same stream, so other lines are passed over.
            // "stored 12 13" records id 13 for message 12.
            if (words.size() == 3 && words[0] == "stored")
                answered.insert(words[1].toInt(), words[2].toULongLong());
        }
    };
    bool const enough = waitFor([&] {
        readAnswers();
        // A child that ends by itself stops the wait early; the count check below then reports its
        // error output.
        return answered.size() >= kAnsweredBeforeKill || child.state() == QProcess::NotRunning;
    });
    child.kill();
    child.waitForFinished();
    // Answers still in the pipe at the kill count too, so they are read once the process has
    // ended.
    readAnswers();
    ASSERT_TRUE(enough);
    ASSERT_GE(answered.size(), kAnsweredBeforeKill) << child.readAllStandardError().toStdString();

    QString const connection = QStringLiteral("historyCrashCheck");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(databasePath());
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next());
        EXPECT_EQ(query.value(0).toString(), QStringLiteral("ok"));
        query.prepare(QStringLiteral("SELECT PlainText FROM Messages WHERE Id = ?"));
        for (auto entry = answered.cbegin(); entry != answered.cend(); ++entry) {
            query.addBindValue(entry.value());
            ASSERT_TRUE(query.exec() && query.next()) << "lost local id " << entry.value();
            EXPECT_EQ(query.value(0).toString(), streamText(entry.key()));
        }
        query.finish();
        db.close();
    }
    // The connection may be removed only when no QSqlDatabase or QSqlQuery uses it, hence the
    // block above.
    QSqlDatabase::removeDatabase(connection);
}

} // namespace
