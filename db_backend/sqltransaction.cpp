/*
 * Ties a database transaction to an object's lifetime, so leaving the scope without a successful
 * commit rolls it back.
 */
#include "sqltransaction.h"

#include "checkerror.h"

#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/db_backend/dberrors.h>

#include <QSqlError>

namespace NHistory::db {

SqlTransaction::SqlTransaction(QSqlDatabase& a_db)
    : m_db(&a_db)
{
    // A throw here means the destructor never runs, so nothing is rolled back.
    if (!m_db->transaction())
        throw_exception(new writeError(transactionErrorText(m_db->lastError())));
    m_inTransaction = true;
}

SqlTransaction::~SqlTransaction()
{
    if (m_inTransaction)
        rollbackLogged(*m_db);
}

void SqlTransaction::commit()
{
    ZYL_ASSERT(m_inTransaction);
    if (!m_db->commit())
        throw_exception(new writeError(transactionErrorText(m_db->lastError())));
    // Cleared only after success: a failed commit leaves the flag set and the destructor rolls
    // back.
    m_inTransaction = false;
}

void rollbackLogged(QSqlDatabase& a_db)
{
    if (!a_db.rollback()) {
        LOG_ERROR << L"rollback failed: " << transactionErrorText(a_db.lastError()).toStdWString();
    }
}

} // namespace NHistory::db
