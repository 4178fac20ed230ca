/*
 * Covers two Qt message handlers: one turns Qt messages into log records with a matching level,
 * the other drops debug and info messages and hands the rest to the handler it replaced. Each test
 * installs its handler, emits messages of several severities, restores the previous handler and
 * then compares what arrived.
 */
#include "support/recording_sink.h"
#include <weftline/logger/levels.h>
#include <weftline/logger/qt_message_log.h>

#include <QLoggingCategory>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

Q_LOGGING_CATEGORY(pluginLog, "zyl.plugin")

TEST(QtMessageLogTest, QtMessagesReachTheLogAtTheirLevel)
{
    // Takes out records left from earlier, so that the count of four below covers this test alone.
    logRecords().take();
    QtMessageHandler const previous = installQtMessageLog();
    qCDebug(pluginLog) << "DEBUG_BREAK("
                       << "x"
                       << ")";
    qInfo("started");
    qWarning("careful");
    qCritical("broken");
    qInstallMessageHandler(previous);

    std::vector<CRecordingSink::Record> const records = logRecords().take();
    ASSERT_EQ(4u, records.size());
    EXPECT_EQ(mlog::LL_DEBUG, records[0].level);
    // The category name becomes a prefix and QDebug's spaces part the three pieces; "started",
    // from the default category, gets no prefix.
    EXPECT_EQ(L"zyl.plugin: DEBUG_BREAK( x )", records[0].message);
    EXPECT_EQ(mlog::LL_INFO, records[1].level);
    EXPECT_EQ(L"started", records[1].message);
    EXPECT_EQ(mlog::LL_WARN, records[2].level);
    EXPECT_EQ(mlog::LL_ERROR, records[3].level);
    EXPECT_EQ(L"broken", records[3].message);
}

QStringList g_passed;

void keepPassed(QtMsgType, QMessageLogContext const&, QString const& a_text)
{
    g_passed.append(a_text);
}

TEST(QtMessageLogTest, BeforeTheLogOnlyWhatIsWrongPasses)
{
    QtMessageHandler const previous = qInstallMessageHandler(keepPassed);
    // The call returns the handler it replaces, here keepPassed, which is also where passed
    // messages end up.
    EXPECT_EQ(installQuietQtMessages(), keepPassed);
    qDebug("CZylApplication constructor");
    qCDebug(pluginLog) << "chatter";
    qInfo("started");
    qWarning("careful");
    qCritical("broken");
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_passed, (QStringList { QStringLiteral("careful"), QStringLiteral("broken") }));
}

} // namespace
