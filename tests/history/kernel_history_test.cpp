/*
 * Checks what the history plug-in stores and how its histories open, close and answer queries,
 * using the real worker and its database file. Each test builds its world, activates the account
 * and then looks at three things: rows read from the file, the live message and conversation
 * objects, and the log. The worker reports its steps as log lines, and reading the log also
 * empties it. Tests therefore empty it just before the step they examine, and gather lines across
 * polls when their order or number matters.
 */
#include "history/fakes/kernel_history_world.h"

#include "accountmanager.h"
#include "historyquery.h"
#include "messagepool/messagepool.h"
#include "support/recording_sink.h"

#include <zyl/kernel/italker.h>
#include <zyl/plugins/ihistoryquery.h>

#include <QApplication>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

namespace {

// The index of the first log message that starts with the text, or -1.
int firstIndex(std::vector<std::wstring> const& a_lines, std::wstring const& a_start, int a_from = 0)
{
    // Searching backwards from position 0 can match only at the start of a line, so text further
    // in does not count.
    for (int i = a_from; i < int(a_lines.size()); ++i) {
        if (a_lines[size_t(i)].rfind(a_start, 0) == 0)
            return i;
    }
    return -1;
}

std::vector<std::wstring> messages(std::vector<CRecordingSink::Record> const& a_records)
{
    // Order is kept, so two indexes into the result tell which line was logged first.
    std::vector<std::wstring> lines;
    for (CRecordingSink::Record const& record : a_records)
        lines.push_back(record.message);
    return lines;
}

TEST_F(KernelHistoryTest, AnIncomingMessageAndItsReplyAreStoredWithTheirConversation)
{
    makeWorld();
    activate();
    recordExchange();

    EXPECT_EQ(count(QStringLiteral("Conversations")), 1);
    // The two talkers are the contact "300" and the account's own "100", and both are members of
    // the one conversation.
    EXPECT_EQ(count(QStringLiteral("Talkers")), 2);
    EXPECT_EQ(count(QStringLiteral("ConversationMemebers")), 2);
    EXPECT_EQ(column(QStringLiteral("SELECT Type FROM Messages")), (QVariantList { "text", "text" }));
    // Ordered by row id, the incoming message comes first: "300" to "100", then the reply from
    // "100" to "300".
    QVariantList const sender
        = column(QStringLiteral("SELECT t.Uin FROM Messages m JOIN Talkers t ON t.Id = m.Sender ORDER BY m.Id"));
    QVariantList const receiver
        = column(QStringLiteral("SELECT t.Uin FROM Messages m JOIN Talkers t ON t.Id = m.Receiver ORDER BY m.Id"));
    EXPECT_EQ(sender, (QVariantList { "300", "100" }));
    EXPECT_EQ(receiver, (QVariantList { "100", "300" }));

    Ptr<IConversation> const conversation = m_incoming->conversation();
    // A row can be seen in the file before its id has reached the live object, whose local index
    // is 0 until then; comparing at once could fail by chance.
    ASSERT_TRUE(waitFor([&] {
        return conversation->index(LocalIndex) != 0 && m_incoming->index(LocalIndex) != 0
            && m_reply->index(LocalIndex) != 0;
    }));
    EXPECT_EQ(m_reply->conversation(), conversation);
    EXPECT_EQ(
        column(QStringLiteral("SELECT Id FROM Conversations")).value(0).toULongLong(), conversation->index(LocalIndex));
    EXPECT_EQ(column(QStringLiteral("SELECT Id FROM Messages ORDER BY Id")),
        (QVariantList { m_incoming->index(LocalIndex), m_reply->index(LocalIndex) }));

    // A delivery report reaches the history and changes nothing.
    QString const before = column(
        QStringLiteral("SELECT group_concat(Id || Sent || IFNULL(Delivered, '-') || PlainText, ';') FROM Messages"))
                               .value(0)
                               .toString();
    // The pool's signals are raised directly, one report of success for the reply and one of
    // failure for the incoming message.
    emit m_world->pool().messageDelivered(m_reply, QDateTime::currentDateTime(), QString());
    emit m_world->pool().messageDeliveredFaild(m_incoming, QString());
    // Answered by a later tick than anything the reports could have queued.
    bool ticked = false;
    history()->worker()->_getNonSyncedMesages(0).add_callback([&ticked](QList<zyl::Message> const&) { ticked = true; });
    ASSERT_TRUE(waitFor([&ticked] { return ticked; }));
    // All rows are folded into one string, so a change in any of these columns shows. Joining NULL
    // to text gives NULL, which group_concat leaves out; IFNULL keeps a message without a delivery
    // time in the string.
    EXPECT_EQ(column(QStringLiteral(
                         "SELECT group_concat(Id || Sent || IFNULL(Delivered, '-') || PlainText, ';') FROM Messages"))
                  .value(0)
                  .toString(),
        before);
    EXPECT_EQ(count(QStringLiteral("Messages")), 2);
}

TEST_F(KernelHistoryTest, AReactivatedAccountGetsANewHistoryWhoseWorkerOpensAfterTheOldOneClosed)
{
    makeWorld();
    activate();
    Ptr<NHistory::CHistory> const first = history();
    // The first history's opening has to be finished and out of the log, or its line would be
    // taken below for the second one's.
    ASSERT_TRUE(waitFor([] { return firstIndex(messages(logRecords().take()), L"[db] [end] open history db") >= 0; }));
    logRecords().take();

    NKernel::CAccountManager& manager = *m_world->core->_accountManager();
    // The account is dropped and set again back to back, so the new history is asked for without
    // waiting for the old one's close.
    manager.unsetActiveZylAccount();
    manager.setActiveZylAccount(m_world->zylAccount);
    std::vector<std::wstring> lines;
    ASSERT_TRUE(waitFor([&] {
        std::vector<std::wstring> const more = messages(logRecords().take());
        // Each poll empties the log, so the lines are gathered here; otherwise the close and the
        // open could fall into different polls and their order would be lost.
        lines.insert(lines.end(), more.begin(), more.end());
        return firstIndex(lines, L"[db] [end] open history db") >= 0;
    }));
    Ptr<NHistory::CHistory> const second = history();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // Both indexes come from the same list, so the smaller one is the earlier step: the old
    // database has to be closed before the new one begins to open.
    int const closed = firstIndex(lines, L"[db] [end] close db");
    int const opened = firstIndex(lines, L"[db] [begin] open history db");
    ASSERT_GE(closed, 0);
    EXPECT_LT(closed, opened);
    // Qt logs this warning when a connection is added under a name still in use, which would mean
    // that the two workers overlapped.
    for (std::wstring const& line : lines)
        EXPECT_EQ(line.find(L"duplicate connection name"), std::wstring::npos);

    // The new history records.
    recordExchange();
}

TEST_F(KernelHistoryTest, TheCloseOfThePlugInEndsAfterEveryHistoryHasClosed)
{
    makeWorld();
    activate();
    // A second account's history, as the plug-in opens one per account.
    Ptr<IZylAccount> const other
        = m_world->core->_accountManager()->_zylAccountFactory()->create(QStringLiteral("other"));
    // The history is added directly, without making the second account the active one, so two are
    // open at the same time.
    plugin()->addHisotry(other);
    ASSERT_TRUE(plugin()->history(other));
    logRecords().take();

    bool closed = false;
    plugin()->close().add_callback([&closed] { closed = true; });
    std::vector<std::wstring> lines;
    ASSERT_TRUE(waitFor([&] {
        // The log is read before the flag is tested, so the lines of the poll that ends the wait
        // are included.
        std::vector<std::wstring> const more = messages(logRecords().take());
        lines.insert(lines.end(), more.begin(), more.end());
        return closed;
    }));
    // One line for each of the two histories. A plug-in that called back after the first close
    // would leave the count at 1.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                  [](std::wstring const& a_line) { return a_line.rfind(L"[db] [end] close db", 0) == 0; }),
        2);
}

// The message's insert waits for its new conversation's: a close right
// after the message arrived must still store both.
TEST_F(KernelHistoryTest, AMessageThatArrivesJustBeforeTheCloseIsStored)
{
    makeWorld();
    activate();
    // receive() returns once the pool has announced the message and does not wait for any row, so
    // the close can overtake the storing.
    ASSERT_TRUE(receive(QStringLiteral("Привет")));
    bool closed = false;
    plugin()->close().add_callback([&closed] { closed = true; });
    ASSERT_TRUE(waitFor([&closed] { return closed; }));
    EXPECT_EQ(count(QStringLiteral("Conversations")), 1);
    EXPECT_EQ(count(QStringLiteral("Messages")), 1);
}

TEST_F(KernelHistoryTest, OnlyAnAccountWithAHistoryGetsAQuery)
{
    makeWorld();
    // Before activation the account has no history, and the query comes back null.
    EXPECT_FALSE(plugin()->createQuery(m_world->zylAccount));
    activate();
    Ptr<IHistoryQuery> const query = plugin()->createQuery(m_world->zylAccount);
    EXPECT_TRUE(query);
    EXPECT_TRUE(dynamic_cast<NHistory::CHistoryQuery*>(query.get()));
    // This account exists but was neither activated nor given a history, so it gets neither a
    // query nor a history.
    Ptr<IZylAccount> const other
        = m_world->core->_accountManager()->_zylAccountFactory()->create(QStringLiteral("other"));
    EXPECT_FALSE(plugin()->createQuery(other));
    EXPECT_FALSE(plugin()->history(other));
    EXPECT_EQ(plugin()->pluginInfo().value(QStringLiteral("author")), QVariant(QStringLiteral("Zyl developers")));
    // The test never sets this value, so it reads what is in force without a user's choice.
    EXPECT_EQ(m_world->settings()->setting(QStringLiteral("use server history"), QStringLiteral("zyl server")),
        QVariant(true));
}

TEST_F(KernelHistoryTest, WithoutADebugPlugInTheHistoryStartsQuietly)
{
    makeWorld();
    activate();
    ASSERT_TRUE(waitFor([] { return firstIndex(messages(logRecords().take()), L"[db] [end] open history db") >= 0; }));
    // Without a debug plug-in to take it, no action for the cache view is made.
    EXPECT_FALSE(history()->cacheViewAction());
    recordExchange();
}

TEST_F(KernelHistoryTest, TheDebugPlugInGetsTheCacheViewWhichShowsTheCachedConversations)
{
    makeWorld(true);
    activate();
    // One history is open, so exactly one action has been handed over.
    ASSERT_EQ(m_debug->actions.size(), 1);
    QAction* const action = m_debug->actions.first();
    ASSERT_TRUE(action);
    EXPECT_EQ(action->text(), QStringLiteral("Просмотр кэша бесед ля аккаунта ") + m_world->zylAccount->id());
    recordExchange();
    Ptr<IConversation> const conversation = m_incoming->conversation();
    // Two of the columns checked below show the local id, which is 0 until the conversation's row
    // has been stored.
    ASSERT_TRUE(waitFor([&] { return conversation->index(LocalIndex) != 0; }));

    QSet<QWidget*> const before(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend());
    action->trigger();
    QTableWidget* view = nullptr;
    // Triggering the action returns no window, so the view is found as the top-level widget that
    // was not there before.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!before.contains(widget))
            view = qobject_cast<QTableWidget*>(widget);
    }
    ASSERT_TRUE(view);
    QStringList headers;
    for (int column = 0; column < view->columnCount(); ++column)
        headers << view->horizontalHeaderItem(column)->text();
    EXPECT_EQ(headers, (QStringList { "ptr", "server id", "local id", "talkers", "csid", "clid" }));
    ASSERT_EQ(view->rowCount(), 1);
    // The first column is the conversation's address as a decimal number, which proves that the
    // cache holds the very object the message refers to.
    EXPECT_EQ(view->item(0, 0)->text(), QString::number(qint64(reinterpret_cast<quintptr>(conversation.get()))));
    // Nothing has signed in to the service in this test, so the conversation has no server id.
    EXPECT_EQ(view->item(0, 1)->text(), QStringLiteral("0"));
    EXPECT_EQ(view->item(0, 2)->text(), QString::number(conversation->index(LocalIndex)));
    EXPECT_EQ(view->item(0, 5)->text(), QString::number(conversation->index(LocalIndex)));
    EXPECT_EQ(view->item(0, 4)->text(), QStringLiteral("0"));
    EXPECT_TRUE(view->item(0, 3)->text().contains(m_incoming->from()->id()));
    EXPECT_TRUE(view->testAttribute(Qt::WA_DeleteOnClose));
    // Closing also has the widget deleted, so the pointer must not be used after this.
    view->close();
}

TEST_F(KernelHistoryTest, AClosedHistoryRecordsNothingMoreAndArmsNoSyncPass)
{
    makeWorld();
    activate();
    recordExchange();
    // Kept in a variable because history() gives null once the account is no longer active, and
    // the close is still to be called on this object.
    Ptr<NHistory::CHistory> const closing = history();
    Ptr<IHistoryQuery> const holder = plugin()->createQuery(m_world->zylAccount);
    bool closed = false;
    m_world->core->_accountManager()->unsetActiveZylAccount();
    ASSERT_TRUE(waitFor([this] { return !history(); }));
    closing->close().add_callback([&closed] { closed = true; });
    ASSERT_TRUE(waitFor([&closed] { return closed; }));
    // Emptied after the close, so the searches below see only what the late message and the
    // waiting time bring.
    logRecords().take();

    m_world->receive(m_world->fakeAccount, QStringLiteral("300"), QStringLiteral("после"));
    // Several sync delays.
    QTest::qWait(int(timeSeam::scaled(NHistory::CHistory::kSyncDelay).count()) * 4);
    // The two rows are those of the exchange before the close; a third would be the late message.
    EXPECT_EQ(count(QStringLiteral("Messages")), 2);
    std::vector<std::wstring> const lines = messages(logRecords().take());
    EXPECT_EQ(firstIndex(lines, L"receive message created message"), -1);
    EXPECT_EQ(firstIndex(lines, L"sync not need"), -1);
}

// A chat's preload of its last conversation before the service signs the
// account in, as for an offline message at start-up, reads the local
// history only and logs no fault; signed in, it asks the service too.
TEST_F(KernelHistoryTest, APreloadBeforeTheServiceSignsInReadsOnlyTheLocalHistory)
{
    makeWorld();
    activate();
    recordExchange();
    // Each call makes a fresh query and holds it until the first conversation has arrived. One is
    // enough here, since the local history alone can supply it.
    auto const preload = [this] {
        Ptr<IHistoryQuery> const query = plugin()->createQuery(m_world->zylAccount);
        query->addTalker(Buddy { QStringLiteral("300"), QStringLiteral("fake") });
        query->setLast(1);
        query->process();
        return waitFor([&] { return query->numberOfReceivedConversation() >= 1; });
    };
    // Leaves only the preload's own lines for the check for errors.
    logRecords().take();
    EXPECT_TRUE(preload());
    EXPECT_EQ(calls("zyl.history.history.browse"), 0);
    EXPECT_EQ(logRecords().take(mlog::LL_ERROR), std::vector<std::wstring>());

    login();
    EXPECT_TRUE(preload());
    // The second preload may already have ended with the local conversation, so the request to the
    // service is waited for separately.
    EXPECT_TRUE(waitFor([this] { return calls("zyl.history.history.browse") >= 1; }));
}

} // namespace
