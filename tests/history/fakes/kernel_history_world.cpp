/*
 * Builds a kernel with the history plug-in, drives one exchange of messages through it and reads
 * the resulting SQLite file for the tests. makeWorld() has to run first, since the other helpers
 * reach through m_world; activate() then gives the account its history, and login() is added only
 * by tests that need the service. Messages enter through the world or the message factory, the
 * pool announces them, and the history's worker stores them in its own time, so the helpers wait
 * on conditions instead of expecting a result when a call returns.
 */
#include "history/fakes/kernel_history_world.h"

#include "accountmanager.h"
#include "messagepool/messagepool.h"
#include "support/recording_sink.h"

#include <zyl/kernel/icontact.h>
#include <zyl/kernel/imessagefactory.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/kernelpluginfactories.h>

#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Qt keeps connections by name for the whole process, so the reader has a name of its own and
// column() removes it after each read.
QString const kReadConnection = QStringLiteral("kernelHistoryReader");

} // namespace

CRecordingDebugPlugin::CRecordingDebugPlugin(Ptr<IPluginManager> const& a_manager)
    : CPlugin(a_manager)
{
    setPropertyValue(QStringLiteral("name"), NPluginNames::debuger, QString::fromLatin1(pluginInfoProperties));
}

void CRecordingDebugPlugin::addAction(QAction* a_action)
{
    actions.append(a_action);
}

KernelHistoryTest::KernelHistoryTest()
{
    // Lines left in the shared log by an earlier test would otherwise match this one's searches.
    logRecords().take();
}

KernelHistoryTest::~KernelHistoryTest()
{
    m_incoming = nullptr;
    m_reply = nullptr;
    // A test that never called makeWorld() has no plug-in to close.
    if (m_world) {
        bool closed = false;
        // The close finishes through a callback, so the world has to stay alive and the event loop
        // has to run until it comes.
        plugin()->close().add_callback([&closed] { closed = true; });
        waitFor([&closed] { return closed; });
    }
    m_debug = nullptr;
    m_world.reset();
}

void KernelHistoryTest::makeWorld(bool a_withDebug)
{
    m_world = std::make_unique<LoginWorld>(
        m_service, BuiltinPluginFactories { { NPluginNames::history, [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> {
                                                 return createStaticHistoryPlugin(a_core->pluginManager());
                                             } } });
    if (a_withDebug) {
        // The plug-in needs the world's plug-in manager, so it is made after the world, yet before
        // activate(), when the history hands over its action.
        m_debug = _new_ptr(new CRecordingDebugPlugin(m_world->core->pluginManager()));
        m_world->plugins().addPlugin(m_debug);
        m_world->plugins().preparePlugins();
    }
}

Ptr<NHistory::CHistoryPlugin> KernelHistoryTest::plugin() const
{
    return check_cast<NHistory::CHistoryPlugin>(m_world->plugins().history());
}

Ptr<NHistory::CHistory> KernelHistoryTest::history() const
{
    // Null while the account has no history, which activate() and the tests use as a condition to
    // wait on.
    return plugin()->history(m_world->zylAccount);
}

void KernelHistoryTest::activate()
{
    m_world->core->_accountManager()->setActiveZylAccount(m_world->zylAccount);
    ASSERT_TRUE(waitFor([this] { return bool(history()); }));
}

void KernelHistoryTest::login()
{
    // The bot's chatback wait is armed at the login's own pace.
    timeSeam::CScopedScale const loginScale(0.5);
    ASSERT_TRUE(m_world->connect());
    m_world->server()->login(m_world->zylAccount, { Ptr<IAccount>(m_world->fakeAccount) });
    // The login goes on only once the world holds something to deliver; delivering earlier would
    // hand over nothing.
    ASSERT_TRUE(waitFor([this] { return !m_world->held.isEmpty(); }));
    m_world->deliverHeld();
    ASSERT_TRUE(waitFor([this] { return m_world->server()->isReadyHistorySync(m_world->zylAccount); }));
}

Ptr<IMessage> KernelHistoryTest::receive(QString const& a_text)
{
    // The spy is in place before the message is sent, so an announcement made during the call is
    // counted too.
    QSignalSpy created(&m_world->pool(), &NKernel::CMessagePool::messageCreated);
    m_world->receive(m_world->fakeAccount, QStringLiteral("300"), a_text);
    if (!waitFor([&created] { return created.count() == 1; }))
        return Ptr<IMessage>();
    return created.first().first().value<MessagePtr>();
}

Ptr<IMessage> KernelHistoryTest::reply(Ptr<IMessage> const& a_incoming, QString const& a_text)
{
    QSignalSpy created(&m_world->pool(), &NKernel::CMessagePool::messageCreated);
    Ptr<IContact> const sender = check_cast<IContact>(a_incoming->from());
    // The text goes into the markup unescaped, so it has to be valid there as it stands.
    Ptr<IMessage> const made = m_world->pool().messageFactory()->createOutgoing(sender, a_incoming->conversation(),
        QStringLiteral("<mm><p>") + a_text + QStringLiteral("</p></mm>"), IMessageFactory::CreateMessageFlags(),
        CFlagsContainer());
    waitFor([&created] { return created.count() == 1; });
    return made;
}

void KernelHistoryTest::recordExchange()
{
    m_incoming = receive(QStringLiteral("Привет"));
    ASSERT_TRUE(m_incoming);
    m_reply = reply(m_incoming, QStringLiteral("Ответ"));
    ASSERT_TRUE(m_reply);
    // Counts all rows of the table, so this works once per test, on a history that is still empty.
    ASSERT_TRUE(waitFor([this] { return count(QStringLiteral("Messages")) == 2; }));
}

QString KernelHistoryTest::databasePath() const
{
    // No separator is added, so the storage path has to end with one.
    return m_world->zylAccount->storagePath() + QStringLiteral("history.sqlite");
}

QVariantList KernelHistoryTest::column(QString const& a_select) const
{
    QVariantList values;
    // Opening a missing file would make one before the worker does.
    if (!QFile::exists(databasePath()))
        return values;
    {
        // The inner block destroys the query and the database handle before removeDatabase(),
        // which needs a connection nobody uses any more.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kReadConnection);
        db.setDatabaseName(databasePath());
        if (db.open()) {
            QSqlQuery query(db);
            // A failed open or statement gives an empty list, the same as a statement without
            // rows.
            if (query.exec(a_select)) {
                while (query.next())
                    values.append(query.value(0));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(kReadConnection);
    return values;
}

int KernelHistoryTest::count(QString const& a_table) const
{
    // An empty list yields an invalid QVariant, which converts to 0, so a poll may start before
    // the worker has made the file or the table.
    return column(QStringLiteral("SELECT COUNT(*) FROM ") + a_table).value(0).toInt();
}

int KernelHistoryTest::calls(char const* a_method) const
{
    int found = 0;
    for (NSandbox::RecordedRequest const& request : m_service.requests())
        found += request.method == QLatin1String(a_method) ? 1 : 0;
    return found;
}

bool KernelHistoryTest::waitFor(std::function<bool()> const& a_condition)
{
    return CStreamWorld::waitFor(a_condition);
}
