/*
 * Holds each table's schema twice: as the SQL text that creates it, and as a map from column name
 * to the type the Qt SQLite driver derives from the declared one, where STRING and TEXT both give
 * QVariant::String. check() walks such a map against an open database's record of the table. The
 * two forms must change together, since a column renamed or retyped in the SQL alone makes check()
 * refuse a table just created from it.
 */
#include "tables.h"

#include <weftline/logger/log.h>

#include <QSqlField>
#include <QSqlRecord>

namespace NHistory::db::tables {

QString createTalkersTable()
{
    return QStringLiteral(
        "CREATE TABLE Talkers ( Id INTEGER NOT NULL, Uin STRING, Protocol STRING, PRIMARY KEY (Id) );");
}

// SQLite lets NULL repeat under UNIQUE, so many conversations can lack a server id, while an
// insert that repeats a real one is dropped without an error.
QString createConversationsTable()
{
    return QStringLiteral(
        "CREATE TABLE Conversations (Id INTEGER NOT NULL,Start INTEGER DEFAULT 0,Finish INTEGER DEFAULT 0,"
        "ServerId INTEGER DEFAULT NULL,ServerSent INTEGER DEFAULT 0,Sync INTEGER DEFAULT 0,PRIMARY KEY (Id),"
        "UNIQUE(ServerId) ON CONFLICT IGNORE );");
}

// setConversationMembers names the table with this same spelling, so the two can only change
// together.
QString createConversationMembersTable()
{
    return QStringLiteral(
        "CREATE TABLE ConversationMemebers ( ConvId INTEGER, TalkerId INTEGER, UNIQUE(ConvId, TalkerId) ON CONFLICT "
        "IGNORE );");
}

// The default of Type is written in double quotes, as files made so far
// hold it.
QString createMessagesTable()
{
    return QStringLiteral(
        "CREATE TABLE Messages ( Id INTEGER NOT NULL, ServerId INTEGER DEFAULT NULL, Sender INTEGER DEFAULT NULL, "
        "Receiver INTEGER DEFAULT NULL, Sent INTEGER DEFAULT 0, Delivered INTEGER DEFAULT NULL, Type STRING DEFAULT "
        "\"text\", ConversationId INTEGER DEFAULT 0, PlainText TEXT, Content TEXT, Comment TEXT, SearchData TEXT, "
        "ServerSent INTEGER DEFAULT 0, PRIMARY KEY (Id), UNIQUE(ServerId) ON CONFLICT IGNORE );");
}

namespace {

struct Column
{
    char const* name;
    QVariant::Type type;
};

// N is deduced from the array, so a row added to a column list needs no count kept beside it.
template <std::size_t N> ColumnMap mapOf(Column const (&a_columns)[N])
{
    ColumnMap map;
    for (Column const& column : a_columns)
        map.insert(QString::fromLatin1(column.name), column.type);
    return map;
}

} // namespace

ColumnMap talkers()
{
    static Column const columns[] = {
        { "Id", QVariant::Int },
        { "Uin", QVariant::String },
        { "Protocol", QVariant::String },
    };
    return mapOf(columns);
}

ColumnMap conversations()
{
    static Column const columns[] = {
        { "Id", QVariant::Int },
        { "Start", QVariant::Int },
        { "Finish", QVariant::Int },
        { "ServerId", QVariant::Int },
        { "ServerSent", QVariant::Int },
        { "Sync", QVariant::Int },
    };
    return mapOf(columns);
}

ColumnMap conversationMembers()
{
    static Column const columns[] = {
        { "ConvId", QVariant::Int },
        { "TalkerId", QVariant::Int },
    };
    return mapOf(columns);
}

ColumnMap messages()
{
    static Column const columns[] = {
        { "Id", QVariant::Int },
        { "ServerId", QVariant::Int },
        { "Sender", QVariant::Int },
        { "Receiver", QVariant::Int },
        { "Sent", QVariant::Int },
        { "Delivered", QVariant::Int },
        { "Type", QVariant::String },
        { "ConversationId", QVariant::Int },
        { "PlainText", QVariant::String },
        { "Content", QVariant::String },
        { "Comment", QVariant::String },
        { "SearchData", QVariant::String },
        { "ServerSent", QVariant::Int },
    };
    return mapOf(columns);
}

bool check(QSqlDatabase const& a_db, QString const& a_table, ColumnMap const& a_columns)
{
    LOG_TRACE << L"check table " << a_table.toStdWString();
    // A table that does not exist gives an empty record.
    QSqlRecord const record = a_db.record(a_table);
    // QMap iterates in key order, so the mismatch logged is the first by name: conversations() is
    // walked as Finish, Id, ServerId, ServerSent, Start, Sync. Columns the map lacks are not
    // looked at, and an empty map passes.
    for (auto column = a_columns.cbegin(); column != a_columns.cend(); ++column) {
        int const index = record.indexOf(column.key());
        // An absent column gives -1, which has to be ruled out before field() is asked for a type.
        if (index < 0 || record.field(index).type() != column.value()) {
            LOG_ERROR << L"Field " << column.key().toStdWString() << L" in table " << a_table.toStdWString()
                      << L" is invalide";
            return false;
        }
    }
    return true;
}

} // namespace NHistory::db::tables
