/*
 * Runs the viewer and the chat page against a history plug-in that keeps its messages in an SQLite
 * file. The fixture initialises the plug-in, adds the account to it and routes the world's
 * createQuery to it. A test then waits until a query can be had, records an incoming message and
 * its reply, and looks for both texts on the screen. The store and the pages answer in their own
 * time, so the tests poll with waitFor, which keeps the event loop turning. Teardown goes viewer,
 * route, plug-in.
 */
#include "core/kernel/fakes/builtin_factories.h"
#include "messagewebview.h"
#include "support/test_application.h"
#include "ui/history/fakes/history_viewer_world.h"
#include <weftline/application/time_seam.h>
#include <weftline/smartobject/propertiescontainer.h>
#include <zyl/kernel/imessagefactory.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/plugins/kernelpluginfactories.h>
#include <zyl/protocol/iaccountinternal.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The condition is tried before the first turn of the loop and again after each turn, so one that
// already holds returns at once. After 20 seconds the wait gives up with false instead of hanging
// the run.
bool waitFor(std::function<bool()> const& a_condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!a_condition()) {
        if (waited.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        processPostedEvents();
    }
    return true;
}

// The rows of the table, read over a connection of the test's own.
int rowsIn(QString const& a_file, QString const& a_table)
{
    // Opening an SQLite database can create a missing file, so a poll that comes before the
    // plug-in has made its store must not open it.
    if (!QFile::exists(a_file))
        return 0;
    int rows = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("viewerStoreReader"));
        db.setDatabaseName(a_file);
        if (db.open()) {
            QSqlQuery query(db);
            // A table that does not exist yet fails the query and leaves the count at 0, so a
            // polling caller simply tries again.
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + a_table) && query.next())
                rows = query.value(0).toInt();
        }
        db.close();
    }
    // Qt wants no database or query object alive on a connection that is removed; the inner block
    // has ended both by now. Removing the name also lets the next poll add it afresh.
    QSqlDatabase::removeDatabase(QStringLiteral("viewerStoreReader"));
    return rows;
}

// The message window's world with the real history plug-in answering the
// queries of the viewer and the chat pages from a store in the temporary
// home.
class HistoryStoreTest : public ::testing::Test
{
protected:
    HistoryStoreTest()
    {
        Ptr<IPluginManager> const manager = history.world.kernel.core->pluginManager();
        store = createStaticHistoryPlugin(manager);
        EXPECT_TRUE(store->init());
        // The world's account is active already, and its kernel has no
        // settings plug-in for the history's own wiring: the store opens as
        // the activation would have opened it.
        EXPECT_TRUE(QMetaObject::invokeMethod(dynamic_cast<QObject*>(store.get()), "addHisotry", Qt::DirectConnection,
            Q_ARG(ZylAccountPtr, Ptr<IZylAccount>(history.world.kernel.zylAccount))));
        builtinWorld().history.createQuery
            = [this](Ptr<IZylAccount> const& a_account) { return store->createQuery(a_account); };
    }
    ~HistoryStoreTest() override
    {
        // The viewer's query holds the store open.
        delete history.world.window().historyOf(history.world.zylContact(QStringLiteral("300")));
        // The function captured this fixture and would otherwise outlive it.
        builtinWorld().history.createQuery = nullptr;
        bool closed = false;
        // Closing ends with a callback, so the loop has to turn until it has come; only then is
        // the plug-in let go.
        store->close().add_callback([&closed] { closed = true; });
        EXPECT_TRUE(waitFor([&closed] { return closed; }));
        store = nullptr;
    }

    // "300" writes to "100" and gets a reply made as the message window
    // makes one; both are in the store afterwards.
    void recordExchange()
    {
        Ptr<IMessagePool> const pool = history.world.kernel.core->messagePool();
        // The spy listens before the message is handed in, so a signal sent during that very call
        // is counted too.
        QSignalSpy created(pool->getQObject(), SIGNAL(messageCreated(MessagePtr)));
        history.world.lastConnection().account()->onMessageReceived(QStringLiteral("300"),
            { { QStringLiteral("msgText"), QStringLiteral("Привет из хранилища").toUtf8() },
                { QStringLiteral("msgFomat"), QStringLiteral("text/plain") },
                { QStringLiteral("charset"), QStringLiteral("utf-8") } });
        ASSERT_TRUE(waitFor([&created] { return created.count() == 1; }));
        // The reply is put into the conversation of the incoming message, which makes the two one
        // exchange.
        Ptr<IMessage> const incoming = created.first().first().value<MessagePtr>();
        pool->messageFactory()->createOutgoing(history.world.contact(QStringLiteral("300")), incoming->conversation(),
            QStringLiteral("<mm><p>Ответ в хранилище</p></mm>"), IMessageFactory::CreateMessageFlags(),
            CFlagsContainer());
        QString const file = history.world.kernel.zylAccount->storagePath() + QStringLiteral("history.sqlite");
        // One row for each of the two messages: only when both are written can a later query be
        // expected to find them.
        ASSERT_TRUE(waitFor([&file] { return rowsIn(file, QStringLiteral("Messages")) == 2; }));
    }

    // Members are built in this order and destroyed in reverse, so the scale is there before the
    // world is made and lasts until the world is gone.
    timeSeam::CScopedScale scale { 0.01 };
    HistoryViewerWorld history { QDateTime() };
    Ptr<IHistoryPlugin> store;
};

TEST_F(HistoryStoreTest, ARecordedConversationShowsInTheViewer)
{
    // The store gives no query until it has opened, so recording waits for the first one that is
    // not null.
    ASSERT_TRUE(waitFor([this] { return bool(store->createQuery(history.world.kernel.zylAccount)); }));
    recordExchange();
    HistoryWidget* const viewer = history.open();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(waitFor([viewer] {
        QString const shown = HistoryViewerWorld::shownText(viewer);
        return shown.contains(QStringLiteral("Привет из хранилища"))
            && shown.contains(QStringLiteral("Ответ в хранилище"));
    })) << HistoryViewerWorld::shownText(viewer).toStdString();
    EXPECT_TRUE(
        waitFor([viewer] { return HistoryViewerWorld::statusLabel(viewer)->text().endsWith(QStringLiteral("100%")); }));
}

// Opens the chat, closes its tab and opens it again, so that the texts on the second page have to
// come from the store.
TEST_F(HistoryStoreTest, AReopenedChatPreloadsTheLastConversation)
{
    ASSERT_TRUE(waitFor([this] { return bool(store->createQuery(history.world.kernel.zylAccount)); }));
    recordExchange();
    Ptr<IZylContact> const ivan = history.world.zylContact(QStringLiteral("300"));
    history.world.window().openMessageWindow(ivan);
    QMetaObject::invokeMethod(&history.world.window(), "closeTab");
    settleEvents();
    // Were the old page still there, its own content could satisfy the check below.
    ASSERT_EQ(history.world.page(QStringLiteral("300")), nullptr);

    history.world.window().openMessageWindow(ivan);
    CMessageWebView* const view = history.world.view(QStringLiteral("300"));
    ASSERT_TRUE(view);
    waitForPage(view);
    // The page is asked anew at each poll, since the preloaded messages may arrive after the page
    // itself has loaded.
    auto const shown
        = [view] { return pageValue(view, QStringLiteral("document.getElementById('Chat').innerText")).toString(); };
    EXPECT_TRUE(waitFor([&shown] {
        return shown().contains(QStringLiteral("Привет из хранилища"))
            && shown().contains(QStringLiteral("Ответ в хранилище"));
    })) << shown().toStdString();
}

} // namespace
