// The profile's files written on a worker thread, in order, with their
// outcomes back on the owner's thread.
#include "core/kernel/accountsplugin/tree.h"
#include "localfilewriter.h"
#include "support/event_wait.h"
#include "support/notification_catcher.h"
#include <weftline/serialize/xmlstream.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <sys/resource.h>

using namespace NAccountsPlugins;

namespace {

CLocalFileWriter::Content bytes(QByteArray const& a_bytes)
{
    return [a_bytes](QIODevice& a_file) { return NSerialize::writeAll(a_file, a_bytes); };
}

QByteArray contentOf(QString const& a_path)
{
    QFile file(a_path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(LocalFileWriter, WritesOffTheCallersThreadInOrderAndReportsOnIt)
{
    QTemporaryDir folder;
    QString const path = folder.filePath("cl.xml");
    std::atomic<QThread*> serialisedOn { nullptr };
    QStringList reports;
    CLocalFileWriter writer;
    for (char const* text : { "first", "second" }) {
        writer.write(
            path,
            [&serialisedOn, text](QIODevice& a_file) {
                serialisedOn = QThread::currentThread();
                return NSerialize::writeAll(a_file, text);
            },
            [&reports, text](QString const& a_error) {
                EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                reports << QString::fromLatin1(text) + ':' + a_error;
            });
    }
    ASSERT_TRUE(eventWait::until([&] { return reports.size() == 2; }));
    EXPECT_NE(serialisedOn.load(), QThread::currentThread());
    EXPECT_EQ(reports, QStringList({ "first:", "second:" }));
    EXPECT_EQ(contentOf(path), "second");
    EXPECT_EQ(QFile(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

// A long write of one file, the list's, does not hold another file's: the
// second is written meanwhile, and the outcomes still come in the order of
// the writes, the barrier after both.
TEST(LocalFileWriter, WritesAnotherFileWhileOneIsLongAndReportsInOrder)
{
    QTemporaryDir folder;
    std::atomic<bool> otherWritten { false };
    bool seenMeanwhile = false;
    QStringList reports;
    CLocalFileWriter writer;
    writer.write(
        folder.filePath("cl.xml"),
        [&otherWritten, &seenMeanwhile](QIODevice& a_file) {
            // A ceiling, not a wait: the other write ends long before.
            QDeadlineTimer const ceiling(std::chrono::seconds(30));
            while (!otherWritten && !ceiling.hasExpired())
                QThread::yieldCurrentThread();
            seenMeanwhile = otherWritten;
            return NSerialize::writeAll(a_file, "list");
        },
        [&reports](QString const& a_error) { reports << "list:" + a_error; });
    writer.write(
        folder.filePath("zylcontacts.xml"),
        [&otherWritten](QIODevice& a_file) {
            otherWritten = true;
            return NSerialize::writeAll(a_file, "properties");
        },
        [&reports](QString const& a_error) { reports << "properties:" + a_error; });
    bool afterBoth = false;
    writer.afterWrites([&] { afterBoth = reports.size() == 2; });
    ASSERT_TRUE(eventWait::until([&] { return afterBoth; }));
    EXPECT_TRUE(seenMeanwhile);
    EXPECT_EQ(reports, QStringList({ "list:", "properties:" }));
    EXPECT_EQ(contentOf(folder.filePath("zylcontacts.xml")), "properties");
}

// While one file's long write holds a thread, a failing write of another,
// a third file and two more writes of the first are asked: no outcome comes
// before the first's, each comes for its own file in the order asked, the
// first file ends with its last write, and the barrier waits for all.
TEST(LocalFileWriter, AFailureAThirdFileAndQueuedWritesOfOneFileKeepTheirOrder)
{
    QTemporaryDir folder;
    QString const list = folder.filePath("cl.xml");
    QString const failing = folder.filePath("groups.xml");
    QString const third = folder.filePath("zylcontacts.xml");
    ASSERT_TRUE(QDir().mkpath(failing));
    std::atomic<bool> release { false };
    std::atomic<bool> thirdWritten { false };
    QStringList reports;
    CLocalFileWriter writer;
    auto const report = [&reports](char const* a_name) {
        return [&reports, a_name](QString const& a_error) {
            reports << QString::fromLatin1(a_name) + (a_error.isEmpty() ? ":ok" : ":failed");
        };
    };
    writer.write(
        list,
        [&release](QIODevice& a_file) {
            // A ceiling, not a wait: the test releases it.
            QDeadlineTimer const ceiling(std::chrono::seconds(30));
            while (!release && !ceiling.hasExpired())
                QThread::yieldCurrentThread();
            return NSerialize::writeAll(a_file, "list 1");
        },
        report("list 1"));
    writer.write(failing, bytes("groups"), report("groups"));
    writer.write(list, bytes("list 2"), report("list 2"));
    writer.write(
        third,
        [&thirdWritten](QIODevice& a_file) {
            thirdWritten = true;
            return NSerialize::writeAll(a_file, "third");
        },
        report("third"));
    writer.write(list, bytes("list 3"), report("list 3"));
    bool afterAll = false;
    writer.afterWrites([&] { afterAll = reports.size() == 5; });
    ASSERT_TRUE(eventWait::until([&] { return thirdWritten.load(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(reports.isEmpty()) << "nothing is told before the first write's outcome";
    EXPECT_FALSE(afterAll);
    release = true;
    ASSERT_TRUE(eventWait::until([&] { return afterAll; }));
    EXPECT_EQ(reports, QStringList({ "list 1:ok", "groups:failed", "list 2:ok", "third:ok", "list 3:ok" }));
    EXPECT_EQ(contentOf(list), "list 3");
    EXPECT_EQ(contentOf(third), "third");
    EXPECT_TRUE(QFileInfo(failing).isDir());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({ "cl.xml", "zylcontacts.xml" }))
        << "no temporary file is left";
}

// A stop reads the outcomes at once, a failed write among them.
TEST(LocalFileWriter, FlushReportsAFailedWriteAtOnce)
{
    QTemporaryDir folder;
    QString const path = folder.filePath("groups.xml");
    ASSERT_TRUE(QDir().mkpath(path));
    QString error;
    CLocalFileWriter writer;
    writer.write(path, bytes("new"), [&error](QString const& a_error) { error = a_error; });
    EXPECT_TRUE(writer.flush());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// Files of this process may not grow beyond a few bytes while it lives: a
// write past them fails as on a full disk, and the signal that would end
// the process is ignored.
class CScopedFileSizeLimit
{
public:
    explicit CScopedFileSizeLimit(rlim_t a_bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit const limit { a_bytes, m_previous.rlim_max };
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~CScopedFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous {};
    void (*m_previousHandler)(int) = nullptr;
};

// A write that the disk refuses is reported with the system's reason, the
// old file stays, and the user hears of it once, and again when a save
// succeeds or fails for another reason.
TEST(LocalFileWriter, TellsTheUserWhyTheProfileIsNotSavedOnceAndWhenItIsAgain)
{
    QTemporaryDir folder;
    QString const list = folder.filePath("cl.xml");
    QString const groups = folder.filePath("groups.xml");
    QFile old(list);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    CNotificationCatcher notifications;
    CLocalFileWriter writer;
    QStringList errors;
    auto const write = [&](QString const& a_path, QByteArray const& a_bytes) {
        writer.write(a_path, bytes(a_bytes), [&errors](QString const& a_error) { errors << a_error; });
    };
    QByteArray const large(1 << 20, 'x');
    {
        CScopedFileSizeLimit const full(4096);
        write(list, large);
        write(groups, large);
        ASSERT_TRUE(writer.flush());
    }
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0], QString::fromLocal8Bit(strerror(EFBIG)));
    EXPECT_EQ(contentOf(list), "old");
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList({ "cl.xml" })) << "no temporary file is left";
    QStringList told = notifications.take();
    ASSERT_EQ(told.size(), 1) << "one reason, told once";
    EXPECT_TRUE(told[0].contains(errors[0])) << told[0].toStdString();

    ASSERT_TRUE(QDir().mkpath(groups));
    write(list, "new");
    write(groups, "new");
    ASSERT_TRUE(writer.flush());
    told = notifications.take();
    ASSERT_EQ(told.size(), 1) << "a new reason is told";
    EXPECT_TRUE(told[0].contains(errors.last())) << told[0].toStdString();

    ASSERT_TRUE(QDir(groups).removeRecursively());
    write(groups, "new");
    write(list, "newer");
    ASSERT_TRUE(writer.flush());
    told = notifications.take();
    EXPECT_EQ(told.size(), 1) << "saved again, told once";
    EXPECT_EQ(contentOf(list), "newer");
}

} // namespace
