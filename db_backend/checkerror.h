#pragma once

#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <exception>

namespace NHistory::db {

// Writes "error in db" under the module's tags and raises the error as a
// sequence::exception that owns it.
[[noreturn]] void raiseDbError(std::exception const* a_error);

// Returns when the executed query reported no error; raises an E carrying
// the SQL layer's text otherwise.
template <class E> void check_error(QSqlQuery const& a_query)
{
    QSqlError const error = a_query.lastError();
    if (error.isValid())
        raiseDbError(new E(error.text()));
}

// The conversion's check: raises notify<dbUpdateError> (a thrown pointer)
// naming the error.
void checkError(QSqlError const& a_error);

// The text of a failed begin, commit or rollback; the Qt driver may report
// one without any text.
QString transactionErrorText(QSqlError const& a_error);

} // namespace NHistory::db
