#include "checkerror.h"
#include "columns.h"
#include "convertor.h"
#include "sqltransaction.h"
#include "tables.h"

#include <weftline/logger/log.h>
#include <weftline/notification/inotification_center.h>
#include <weftline/sequence/exception.h>
#include <weftline/sequence/notify.h>
#include <zyl/db_backend/backend.h>
#include <zyl/db_backend/dberrors.h>
#include <zyl/zylutils/damagedcopy.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <initializer_list>
#include <stdexcept>

namespace NHistory {

wchar_t const kObjectTag[] = L"object";

namespace db {

namespace {

QString const kConnectionName = QStringLiteral("activeHistory");
// Qt's own default for the SQLite driver.
int const kDefaultBusyTimeout = 5000;
// SQLite's result codes of a damaged file, as the driver reports them.
char const kSqliteCorrupt[] = "11";
char const kSqliteNotADatabase[] = "26";

struct DataTable
{
    char const* name;
    tables::ColumnMap (*columns)();
};

DataTable const kDataTables[] = {
    { "Messages", &tables::messages },
    { "Conversations", &tables::conversations },
    { "Talkers", &tables::talkers },
    { "ConversationMemebers", &tables::conversationMembers },
};

// One statement of a chain, with the one value it binds, if any.
struct Statement
{
    QString text;
    QVariant value = QVariant();
};

// Runs the statements in order; the first that fails ends the chain with
// an E carrying its error.
template <class E> void runChain(QSqlDatabase const& a_db, std::initializer_list<Statement> a_statements)
{
    for (Statement const& statement : a_statements) {
        QSqlQuery query(a_db);
        query.prepare(statement.text);
        if (statement.value.isValid())
            query.addBindValue(statement.value);
        query.exec();
        QSqlError const error = query.lastError();
        if (error.isValid())
            throw_exception(new E(error.text()));
    }
}

// The file holds every conversation: owner-only (0600) from its first
// byte, and so for a file an older run made otherwise. SQLite gives its
// journal the same mode. A path that cannot be made is left to the opening.
void makeOwnerOnly(QString const& a_path)
{
    QFileDevice::Permissions const ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(a_path);
    if (!file.exists() && file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.close();
    if (file.exists())
        file.setPermissions(ownerOnly);
}

} // namespace

char const* versionLogName(Verstion a_version)
{
    switch (a_version) {
    case Invalide:
        return "invalide";
    case WithProtocol:
        return "with protocol";
    case WithNetwork:
        return "with network(1)";
    case Unknown:
        break;
    }
    return "unknown";
}

CBackEnd::CBackEnd(IObjectWithLogger const* a_owner)
    : CopyLogger(a_owner)
    , m_busyTimeout(kDefaultBusyTimeout)
{
    tags()->set_tag(kObjectTag, L"db_backend");
}

CBackEnd::~CBackEnd() = default;

void CBackEnd::setBusyTimeout(int a_milliseconds)
{
    m_busyTimeout = a_milliseconds;
}

void CBackEnd::open(QString const& a_path)
{
    LOG_INFO << L"[db] [begin] open history db:" << a_path.toStdWString();
    makeOwnerOnly(a_path);
    // No user name or password: the SQLite driver has no use for them.
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnectionName);
    m_db.setDatabaseName(a_path);
    m_db.setHostName(QString());
    m_db.setPort(-1);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(m_busyTimeout));
    if (!m_db.open()) {
        QString const text = m_db.lastError().text();
        LOG_ERROR << L"open history db error: " << text.toStdWString();
        // Unregistered, so that a later open starts clean.
        closeDB();
        throw_exception(new openError(text));
    }
    LOG_TRACE << L"[db] [end] open history db";
    try {
        bringToCurrentSchema();
    } catch (std::exception const* error) {
        sequence::exception const wrapped(error);
        LOG_CRITICAL << L"open db error:" << error->what();
        closeDB();
        throw wrapped;
    } catch (sequence::exception const& error) {
        LOG_CRITICAL << L"open db error:" << error.get()->what();
        closeDB();
        throw;
    } catch (...) {
        LOG_CRITICAL << L"open db error";
        closeDB();
        throw;
    }
}

// Damage SQLite reports at any step of the opening, such as a broken page
// of a table whose file header is intact, is met like a damaged header:
// the file is kept beside it and the history begun anew, so that the
// session's messages are stored. Any other failure ends the opening.
void CBackEnd::bringToCurrentSchema()
{
    try {
        upgradeSchema();
    } catch (...) {
        sequence::exception const error = sequence::capture_exception();
        if (!isDamaged())
            throw error;
        LOG_ERROR << L"the history file is damaged";
        recreateKeeping(keepDamagedCopy(true));
        convertDB();
        prepareDB();
    }
}

// Whether SQLite finds the file damaged. A check that fails for another
// reason, such as a lock another process holds, tells nothing.
bool CBackEnd::isDamaged()
{
    QSqlQuery check(m_db);
    if (!check.exec(QStringLiteral("PRAGMA quick_check(1)"))) {
        QString const code = check.lastError().nativeErrorCode();
        return code == QLatin1String(kSqliteCorrupt) || code == QLatin1String(kSqliteNotADatabase);
    }
    return check.next() && check.value(0).toString() != QLatin1String("ok");
}

// The columns are checked before a conversion too, so that a damaged file
// of an older version is kept before anything is written to it; the
// conversion itself rewrites rows only.
void CBackEnd::upgradeSchema()
{
    if (!precheckDB())
        rebuild();
    if (!checkDB())
        rebuild();
    convertDB();
    prepareDB();
}

bool CBackEnd::precheckDB()
{
    if (!m_db.driver()->hasFeature(QSqlDriver::LastInsertId)) {
        LOG_ERROR << L"driver not support last insert id";
        throw_exception(new std::logic_error("db not support LastInsertId"));
    }
    LOG_INFO << "Проверим, является ли база баззой данных истории зыл";
    // A new profile's file is empty: it is made, which is no fault.
    if (m_db.tables().isEmpty()) {
        LOG_INFO << "Новая база данных истории";
        return false;
    }
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT version FROM Version"));
    query.exec();
    QSqlError const error = query.lastError();
    if (!error.isValid() && query.next() && !query.next())
        return true;
    QString const reason = error.isValid() ? error.text() : QStringLiteral("version table error");
    LOG_ERROR << "База данных не является валидной базой данных ЗЫЛ: " << reason.toStdWString();
    return false;
}

Verstion CBackEnd::version()
{
    LOG_DEBUG << L"query db version";
    QSqlQuery query(m_db);
    query.exec(QStringLiteral("SELECT version FROM Version"));
    bool const first = query.next();
    int const stored = first ? query.value(0).toInt() : 0;
    bool const second = query.next();
    if (!first || second || query.lastError().isValid())
        return Invalide;
    if (stored <= 0)
        return Invalide;
    return stored > WithNetwork ? Unknown : Verstion(stored);
}

void CBackEnd::convertDB()
{
    LOG_INFO << L"check version and convert";
    Verstion const current = version();
    LOG_TRACE << L"current version " << versionLogName(current);
    if (current == WithNetwork)
        return;
    LOG_INFO << L"current db verstion is " << versionLogName(current) << L". Convert to "
             << versionLogName(WithNetwork);
    buildConvertor(current, WithNetwork)(m_db);
}

bool CBackEnd::checkDB()
{
    LOG_INFO << L"[db] check schema";
    bool valid = true;
    // Every table is checked, so that each logs its own mismatch.
    for (DataTable const& table : kDataTables)
        valid = tables::check(m_db, QString::fromLatin1(table.name), table.columns()) && valid;
    return valid;
}

// A file that holds history is kept beside it before the tables are
// dropped, and the user is told where; a new or empty file is simply built.
void CBackEnd::rebuild()
{
    FileContents const contents = fileContents();
    recreateKeeping(contents == NoHistory ? QString() : keepDamagedCopy(contents == Unreadable));
}

void CBackEnd::recreateKeeping(QString const& a_copy)
{
    recreateDB();
    if (a_copy.isEmpty())
        return;
    QString const message = QCoreApplication::translate(
        "QObject", "База истории переписки была повреждена и создана заново. Прежняя база сохранена в файле %1.");
    sharedNotificationManager()->notification(
        sequence::exception(new notify<dbDamagedError>(
            message.arg(QDir::toNativeSeparators(a_copy)), QStringLiteral("@error@"), QString())),
        EventLoopPhase);
}

// Whether dropping the tables would lose anything: a data table has a row,
// or the file cannot even be listed. A new or empty file has no tables.
CBackEnd::FileContents CBackEnd::fileContents()
{
    QSqlQuery list(m_db);
    if (!list.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'")))
        return Unreadable;
    QSet<QString> present;
    while (list.next())
        present.insert(list.value(0).toString().toLower());
    for (DataTable const& table : kDataTables) {
        QString const name = QString::fromLatin1(table.name);
        if (!present.contains(name.toLower()))
            continue;
        QSqlQuery rows(m_db);
        if (!rows.exec(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(name)) || rows.next())
            return HoldsHistory;
    }
    return NoHistory;
}

// Copies the whole file while no connection holds it; without a copy the
// file is not touched and the opening fails. A file SQLite cannot read at
// all is emptied once copied, since no statement could drop its tables.
QString CBackEnd::keepDamagedCopy(bool a_emptyAfter)
{
    QString const path = m_db.databaseName();
    m_db.close();
    QString const copy = utils::fs::keepDamagedCopy(path);
    if (!copy.isEmpty() && a_emptyAfter)
        QFile::resize(path, 0);
    if (!m_db.open())
        throw_exception(new openError(m_db.lastError().text()));
    if (copy.isEmpty()) {
        LOG_ERROR << L"cannot keep a copy of the damaged history " << path.toStdWString();
        throw_exception(new openError(QStringLiteral("cannot keep a copy of the damaged history %1").arg(path)));
    }
    LOG_ERROR << L"damaged history kept in " << copy.toStdWString();
    return copy;
}

void CBackEnd::recreateDB()
{
    LOG_INFO << L"[db] [begin] recreate";
    SqlTransaction transaction(m_db);
    dropTables();
    createTables();
    transaction.commit();
    LOG_INFO << L"[db] [end] recreate";
}

void CBackEnd::dropTables()
{
    LOG_INFO << L"[db] drop tables";
    runChain<dropTablesError>(m_db,
        {
            { QStringLiteral("DROP TABLE IF EXISTS Talkers") },
            { QStringLiteral("DROP TABLE IF EXISTS Conversations") },
            { QStringLiteral("DROP TABLE IF EXISTS Messages") },
            { QStringLiteral("DROP TABLE IF EXISTS ConversationMemebers") },
            { QStringLiteral("DROP TABLE IF EXISTS Version") },
        });
}

void CBackEnd::createTables()
{
    LOG_INFO << L"create tables";
    runChain<createTablesError>(m_db,
        {
            { tables::createConversationsTable() },
            { tables::createMessagesTable() },
            { tables::createTalkersTable() },
            { tables::createConversationMembersTable() },
            { QStringLiteral("CREATE TABLE Version (version INTEGER NOT NULL);") },
            { QStringLiteral("INSERT INTO Version (version) VALUES(2);") },
        });
}

// What an interrupted run leaves: send marks handed out and never answered,
// conversations without a service id, conversations without a valid end.
void CBackEnd::prepareDB()
{
    LOG_INFO << L"[db] prepare";
    runChain<prepareTablesError>(m_db,
        {
            { QStringLiteral("UPDATE Conversations SET ServerSent=0 WHERE ServerSent=1") },
            { QStringLiteral("UPDATE Messages SET ServerSent=0 WHERE ServerSent=1") },
            { QStringLiteral("UPDATE conversations SET Sync=0 WHERE ServerId=0 OR ServerId is null") },
            { QStringLiteral("UPDATE conversations SET finish=? WHERE finish=4294967295 or finish is null"),
                toTime_t(QDateTime::currentDateTime()) },
        });
}

// The statements every stored message runs, prepared once per opening: a
// batch of thousands would otherwise spend most of its time preparing.
// Only writes are kept, so no kept statement holds a read open.
QSqlQuery& CBackEnd::statement(QString const& a_text)
{
    auto kept = m_statements.constFind(a_text);
    if (kept == m_statements.constEnd()) {
        auto query = std::make_shared<QSqlQuery>(m_db);
        if (!query->prepare(a_text))
            return *(m_failedStatement = query);
        kept = m_statements.insert(a_text, query);
    }
    return *kept.value();
}

void CBackEnd::close()
{
    closeDB();
}

// Drops the registration too: a back end opened later, maybe on another
// thread, then makes its own.
void CBackEnd::closeDB()
{
    LOG_INFO << L"[db] [begin] close db";
    bool const registered = m_db.isValid();
    m_statements.clear();
    m_failedStatement.reset();
    m_db.close();
    m_db = QSqlDatabase();
    if (registered)
        QSqlDatabase::removeDatabase(kConnectionName);
    LOG_INFO << L"[db] [end] close db";
}

} // namespace db
} // namespace NHistory
