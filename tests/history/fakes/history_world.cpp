/*
 * Runs a history worker over a folder of the test's own and turns its deferred results into
 * outcomes that a test can wait for and inspect. A worker is made at set-up, started by the test,
 * fed with ready-made records, and stopped at tear-down if it is still marked as started. The
 * database is read and locked over separate SQLite connections, so a test sees what is committed
 * and can hold the lock against others.
 */
#include "history_world.h"

#include "support/event_wait.h"
#include "support/fakes/fake_kernel.h"
#include "support/recording_sink.h"
#include "support/test_application.h"

#include <weftline/logger/log.h>
#include <weftline/logger/module_logger.h>
#include <weftline/sequence/logic_error.h>

#include <QSqlError>
#include <QSqlQuery>

namespace {

int g_outcomeOrder = 0;
// Qt keeps connections by name for the whole process; two names let the blocker stay open while
// value() reads.
QString const kBlockingConnection = QStringLiteral("historyBlocker");
QString const kReadConnection = QStringLiteral("historyReader");

} // namespace

int nextOutcomeOrder()
{
    return ++g_outcomeOrder;
}

template <class T> QString Outcome<T>::errorText() const
{
    std::exception const* error = this->error.get();
    if (!error)
        return QString();
    // A logic error carries its text in info(), so it is tried before the plain what().
    if (auto const* logic = dynamic_cast<ILogicError const*>(error))
        return logic->info();
    return QString::fromUtf8(error->what());
}

template <class T> QVariant Outcome<T>::errorProperty(char const* a_name) const
{
    // The cast of a null error is null too, so an outcome without an error gives an invalid
    // QVariant, as does one with another kind of exception.
    auto const* logic = dynamic_cast<ILogicError const*>(error.get());
    return logic ? logic->property(QString::fromLatin1(a_name)) : QVariant();
}

// The members are defined here and not in the header, so a further Outcome type that uses them
// needs its own line or fails to link.
template struct Outcome<bool>;
template struct Outcome<quint64>;
template struct Outcome<zyl::Conversation>;
template struct Outcome<zyl::Message>;
template struct Outcome<QList<zyl::Conversation>>;
template struct Outcome<QList<zyl::Message>>;

std::shared_ptr<Outcome<bool>> watch(sequence::deferred_result<void> const& a_result)
{
    auto outcome = std::make_shared<Outcome<bool>>();
    // The callback shares ownership, so the outcome outlives a caller that stopped waiting. The
    // flag is set before the outcome ends, so whoever sees the end finds it set.
    a_result.add_callback([outcome] {
        outcome->succeeded = true;
        endOutcome(*outcome);
    });
    watchFailure(a_result, outcome);
    return outcome;
}

void HistoryWorld::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    makeWorker();
    logRecords().take();
}

void HistoryWorld::TearDown()
{
    if (m_started && m_worker)
        stopWorker();
    m_worker = nullptr;
    m_account = nullptr;
    processPostedEvents();
}

// Does not stop a running worker: call stopWorker() first, as m_started goes back to false and
// TearDown then skips the stop. A null folder means the test's own; an empty one that is not null
// is passed on as given.
void HistoryWorld::makeWorker(QString const& a_folder)
{
    if (m_worker) {
        m_worker = nullptr;
        processPostedEvents();
    }
    m_account
        = _new_ptr<IZylAccount>(new CFakeZylAccount(a_folder.isNull() ? m_dir.path() + QLatin1Char('/') : a_folder));
    m_worker = _new_ptr(new NHistory::CLocalHistoryThread(m_account, &m_owner));
    m_started = false;
}

void HistoryWorld::start()
{
    auto const started = watch(m_worker->init());
    // Set before the wait, so that TearDown stops the worker even when an assertion below leaves
    // early.
    m_started = true;
    ASSERT_TRUE(wait(started));
    ASSERT_TRUE(started->succeeded) << started->errorText().toStdString();
}

void HistoryWorld::stopWorker()
{
    auto const stopped = watch(m_worker->stop());
    ASSERT_TRUE(wait(stopped));
    m_started = false;
}

bool HistoryWorld::waitFor(std::function<bool()> const& a_condition, int a_ceilingMs)
{
    // A ceiling, not a wait: loaded machines run the sanitised build slowly.
    return eventWait::until(a_condition, std::chrono::milliseconds(a_ceilingMs));
}

quint64 HistoryWorld::storeConversation(zyl::Conversation const& a_record)
{
    auto const stored = watch(m_worker->insertConversation(a_record));
    EXPECT_TRUE(wait(stored));
    EXPECT_TRUE(stored->succeeded) << stored->errorText().toStdString();
    return stored->value;
}

zyl::Conversation HistoryWorld::conversation(qint64 a_start, Ptr<IConversation> const& a_live, quint64 a_serverId)
{
    zyl::Conversation record;
    record.dateStart = QDateTime::fromSecsSinceEpoch(a_start);
    record.talkers = { Buddy { QStringLiteral("100"), QStringLiteral("icq") },
        Buddy { QStringLiteral("200"), QStringLiteral("icq") } };
    record.serverId = a_serverId;
    record.fill = true;
    record.object = a_live;
    return record;
}

zyl::Message HistoryWorld::message(quint64 a_conversation, QString const& a_text, Ptr<IMessage> const& a_live)
{
    zyl::Message record;
    record.from = Buddy { QStringLiteral("100"), QStringLiteral("icq") };
    record.to = Buddy { QStringLiteral("200"), QStringLiteral("icq") };
    record.text = a_text;
    record.formattedText = a_text;
    record.time = 1300000100;
    record.delivered = 1300000100;
    record.fill = true;
    record.object = a_live;
    record.conversation.localId = a_conversation;
    return record;
}

QString HistoryWorld::databasePath() const
{
    return m_dir.filePath(QStringLiteral("history.sqlite"));
}

QVariant HistoryWorld::value(QString const& a_select) const
{
    QVariant result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kReadConnection);
        db.setDatabaseName(databasePath());
        if (db.open()) {
            QSqlQuery query(db);
            // A select that yields no row fails the test just as a faulty one does.
            if (query.exec(a_select) && query.next())
                result = query.value(0);
            else
                ADD_FAILURE() << query.lastError().text().toStdString();
        }
        db.close();
    }
    // The block above has ended the query and the handle, which Qt requires before a connection is
    // removed.
    QSqlDatabase::removeDatabase(kReadConnection);
    return result;
}

std::vector<std::wstring> HistoryWorld::logged(int a_level)
{
    return logRecords().take(a_level);
}

int HistoryWorld::count(std::vector<std::wstring> const& a_lines, std::wstring const& a_start)
{
    int found = 0;
    for (std::wstring const& line : a_lines)
        found += line.rfind(a_start, 0) == 0 ? 1 : 0;
    return found;
}

CBlockingConnection::CBlockingConnection(QString const& a_path)
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kBlockingConnection);
    m_db.setDatabaseName(a_path);
    if (!m_db.open())
        ADD_FAILURE() << m_db.lastError().text().toStdString();
}

CBlockingConnection::~CBlockingConnection()
{
    m_db.close();
    // The member is a handle on the connection too, so it is emptied before the removal.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(kBlockingConnection);
}

void CBlockingConnection::begin()
{
    // Takes the lock at once, not at the first write, so other connections cannot write until
    // commit().
    exec(QStringLiteral("BEGIN EXCLUSIVE"));
}

void CBlockingConnection::exec(QString const& a_statement)
{
    QSqlQuery query(m_db);
    if (!query.exec(a_statement))
        ADD_FAILURE() << a_statement.toStdString() << ": " << query.lastError().text().toStdString();
}

void CBlockingConnection::commit()
{
    exec(QStringLiteral("COMMIT"));
}

namespace {

mlog::module_logger<wchar_t>* moduleLogger()
{
    return dynamic_cast<mlog::module_logger<wchar_t>*>(logger());
}

} // namespace

// The old level is read before the body sets the new one, so nested scopes unwind to the outer
// level.
CScopedLogLevel::CScopedLogLevel(int a_level)
    : m_previous(moduleLogger()->get_level())
{
    moduleLogger()->set_level(a_level);
}

CScopedLogLevel::~CScopedLogLevel()
{
    moduleLogger()->set_level(m_previous);
}
