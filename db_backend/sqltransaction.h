#pragma once

#include <QSqlDatabase>

namespace NHistory::db {

// A transaction of the connection itself, for the rebuild of the tables:
// begun at construction, rolled back unless committed. A failed begin or
// commit raises writeError.
class SqlTransaction
{
public:
    explicit SqlTransaction(QSqlDatabase& a_db);
    SqlTransaction(SqlTransaction const&) = delete;
    SqlTransaction& operator=(SqlTransaction const&) = delete;
    ~SqlTransaction();

    void commit();

private:
    QSqlDatabase* m_db;
    bool m_inTransaction = false;
};

// Rolls the connection back; a failure is logged, never raised, since it
// happens while an error is already on its way.
void rollbackLogged(QSqlDatabase& a_db);

} // namespace NHistory::db
