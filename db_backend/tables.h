#pragma once

#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

// The texts that create the four data tables of "history.sqlite", the column
// types the Qt driver reports for them, and the check of an existing table
// against those types.
namespace NHistory::db::tables {

using ColumnMap = QMap<QString, QVariant::Type>;

QString createTalkersTable();
QString createConversationsTable();
QString createConversationMembersTable();
QString createMessagesTable();

ColumnMap talkers();
ColumnMap conversations();
ColumnMap conversationMembers();
ColumnMap messages();

// Every mapped column exists with its type; logs the first mismatch.
bool check(QSqlDatabase const& a_db, QString const& a_table, ColumnMap const& a_columns);

} // namespace NHistory::db::tables
