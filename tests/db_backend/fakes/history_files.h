#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// History files as earlier runs, older versions or damage leave them, made
// with raw QtSql from the tests' own copies of the table texts, so that a
// wrong text in the product fails a test.
namespace historyFiles {

// The CREATE texts as SQLite keeps them in sqlite_master (no final ";").
extern QString const kTalkers;
extern QString const kConversations;
extern QString const kMembers;
extern QString const kMessages;
extern QString const kVersion;

// Runs the statements in order on a connection of its own; a failing one
// fails the test.
void exec(QString const& a_path, QStringList const& a_statements);
// Every row of the select, each as its columns.
QList<QVariantList> rows(QString const& a_path, QString const& a_select);
// The first column of the first row, or an invalid value.
QVariant value(QString const& a_path, QString const& a_select);

// The four tables and a Version table holding the given rows.
void createSchema(QString const& a_path, QList<int> const& a_versions = { 2 });

QByteArray bytes(QString const& a_path);

} // namespace historyFiles
