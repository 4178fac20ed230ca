// The profile's files written on a worker thread, in order, with their
// outcomes back on the owner's thread.
#include "core/kernel/accountsplugin/tree.h"
#include "localfilewriter.h"
#include "nodesnapshot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace NAccountsPlugins;

namespace {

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
            [&serialisedOn, text] {
                serialisedOn = QThread::currentThread();
                return QByteArray(text);
            },
            [&reports, text](QString const& a_error) {
                EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
                reports << QString::fromLatin1(text) + ':' + a_error;
            });
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return reports.size() == 2; }, 30000));
    EXPECT_NE(serialisedOn.load(), QThread::currentThread());
    EXPECT_EQ(reports, QStringList({ "first:", "second:" }));
    EXPECT_EQ(contentOf(path), "second");
    EXPECT_EQ(QFile(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

// A stop reads the outcomes at once, a failed write among them.
TEST(LocalFileWriter, FlushReportsAFailedWriteAtOnce)
{
    QTemporaryDir folder;
    QString const path = folder.filePath("groups.xml");
    ASSERT_TRUE(QDir().mkpath(path));
    QString error;
    CLocalFileWriter writer;
    writer.write(
        path, [] { return QByteArray("new"); }, [&error](QString const& a_error) { error = a_error; });
    EXPECT_TRUE(writer.flush());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST(NodeSnapshot, KeepsTheTreeAsItWasWhenTaken)
{
    NSerialize::CNodePtr const live = node("zyl_account", { "caption=Я", "groups" });
    NSerialize::CNodePtr const copy = nodeSnapshot(live);
    live->value("caption")->setText("Ты");
    live->value("groups")->append("group", "Друзья");
    live->append("accounts", QString());
    EXPECT_EQ(shape(copy), "zyl_account(caption=Я groups)");
    EXPECT_EQ(nodeSnapshot(nullptr), nullptr);
}

} // namespace
