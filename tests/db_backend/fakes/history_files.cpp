/*
 * Reads and writes a SQLite file through raw QtSql, on a connection that lives for a single call.
 * exec and rows hand their work to withConnection, value takes one cell out of rows, and
 * createSchema passes the CREATE texts and the version rows to exec. SQL failures are recorded as
 * non-fatal test failures, so the caller goes on with whatever was read.
 */
#include "history_files.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

namespace historyFiles {

QString const kTalkers = QStringLiteral("CREATE TABLE Talkers ( Id INTEGER NOT NULL, Uin STRING, Protocol STRING, "
                                        "PRIMARY KEY (Id) )");
QString const kConversations = QStringLiteral(
    "CREATE TABLE Conversations (Id INTEGER NOT NULL,Start INTEGER DEFAULT 0,Finish INTEGER DEFAULT 0,ServerId "
    "INTEGER DEFAULT NULL,ServerSent INTEGER DEFAULT 0,Sync INTEGER DEFAULT 0,PRIMARY KEY (Id),UNIQUE(ServerId) ON "
    "CONFLICT IGNORE )");
QString const kMembers = QStringLiteral(
    "CREATE TABLE ConversationMemebers ( ConvId INTEGER, TalkerId INTEGER, UNIQUE(ConvId, TalkerId) ON CONFLICT "
    "IGNORE )");
// The tests compare this text with sqlite_master character for character, so the spacing and the
// quotes around text count.
QString const kMessages = QStringLiteral(
    "CREATE TABLE Messages ( Id INTEGER NOT NULL, ServerId INTEGER DEFAULT NULL, Sender INTEGER DEFAULT NULL, "
    "Receiver INTEGER DEFAULT NULL, Sent INTEGER DEFAULT 0, Delivered INTEGER DEFAULT NULL, Type STRING DEFAULT "
    "\"text\", ConversationId INTEGER DEFAULT 0, PlainText TEXT, Content TEXT, Comment TEXT, SearchData TEXT, "
    "ServerSent INTEGER DEFAULT 0, PRIMARY KEY (Id), UNIQUE(ServerId) ON CONFLICT IGNORE )");
QString const kVersion = QStringLiteral("CREATE TABLE Version (version INTEGER NOT NULL)");

namespace {

QString const kConnection = QStringLiteral("historyFixture");

// The inner block destroys db before removeDatabase runs, because Qt wants no QSqlDatabase or
// query left on a connection being removed. The work must therefore keep its queries local, as the
// lambdas below do. The name is fixed, so a work function must not call back into these helpers.
void withConnection(QString const& a_path, std::function<void(QSqlDatabase&)> const& a_work)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kConnection);
        db.setDatabaseName(a_path);
        if (!db.open())
            ADD_FAILURE() << db.lastError().text().toStdString();
        else
            a_work(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConnection);
}

} // namespace

void exec(QString const& a_path, QStringList const& a_statements)
{
    withConnection(a_path, [&](QSqlDatabase& a_db) {
        for (QString const& statement : a_statements) {
            QSqlQuery query(a_db);
            // A failure does not end the loop: later statements still run, and earlier ones stay
            // applied, as no transaction surrounds them.
            if (!query.exec(statement))
                ADD_FAILURE() << statement.toStdString() << ": " << query.lastError().text().toStdString();
        }
    });
}

QList<QVariantList> rows(QString const& a_path, QString const& a_select)
{
    QList<QVariantList> result;
    withConnection(a_path, [&](QSqlDatabase& a_db) {
        QSqlQuery query(a_db);
        if (!query.exec(a_select))
            ADD_FAILURE() << a_select.toStdString() << ": " << query.lastError().text().toStdString();
        // After a failed select next() returns false at once, so the result stays empty.
        while (query.next()) {
            QVariantList row;
            for (int column = 0; column < query.record().count(); ++column)
                row.append(query.value(column));
            result.append(row);
        }
    });
    return result;
}

QVariant value(QString const& a_path, QString const& a_select)
{
    QList<QVariantList> const found = rows(a_path, a_select);
    return found.isEmpty() ? QVariant() : found.first().value(0);
}

void createSchema(QString const& a_path, QList<int> const& a_versions)
{
    // Version has no unique rule, so { 2, 2 } really leaves two rows.
    QStringList statements { kTalkers, kConversations, kMembers, kMessages, kVersion };
    for (int version : a_versions)
        statements.append(QStringLiteral("INSERT INTO Version (version) VALUES(%1)").arg(version));
    exec(a_path, statements);
}

QByteArray bytes(QString const& a_path)
{
    QFile file(a_path);
    // A file that cannot be opened gives the same empty array as a 0-byte one.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

} // namespace historyFiles
