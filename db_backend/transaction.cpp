/*
 * Runs a batch of writes as one database transaction and keeps the talker caches in step with it.
 * CBackEnd copies both caches at the start, drops the copy on commit and puts it back on rollback.
 * Trasaction holds that copy and the flag telling whether a batch is open, so begin() must precede
 * commit() or rollback().
 */
#include "checkerror.h"
#include "sqltransaction.h"

#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/db_backend/dberrors.h>
#include <zyl/db_backend/transaction.h>

namespace NHistory::db {

namespace {

// Above TRACE: one line per batch would drown everything else.
int const kTransactionLogLevel = 8;

} // namespace

CBackEnd::TransactionDataPtr CBackEnd::transaction()
{
    ZYL_LOG_AT(kTransactionLogLevel) << L"begin transaction";
    auto data = std::make_unique<TransactionData>(TransactionData { m_buddyIds, m_buddies });
    if (!m_db.transaction())
        throw_exception(new writeError(transactionErrorText(m_db.lastError())));
    return data;
}

void CBackEnd::commit(TransactionDataPtr& a_data)
{
    ZYL_LOG_AT(kTransactionLogLevel) << L"commit trnsaction";
    // A failed commit leaves a_data filled and the flag in Trasaction set, so its destructor still
    // rolls back and restores the caches.
    if (!m_db.commit())
        throw_exception(new writeError(transactionErrorText(m_db.lastError())));
    a_data.reset();
}

// The talker ids learnt since the snapshot name rows the rollback removed.
void CBackEnd::rollback(TransactionDataPtr& a_data)
{
    ZYL_LOG_AT(kTransactionLogLevel) << L"rollback transaction";
    rollbackLogged(m_db);
    if (a_data) {
        m_buddyIds = a_data->buddyIds;
        m_buddies = a_data->buddies;
    }
    a_data.reset();
}

Trasaction::Trasaction(CBackEnd* a_backEnd)
    : m_backEnd(a_backEnd)
{
}

Trasaction::~Trasaction()
{
    // The flag is still set when a batch is left by an early return or an exception.
    if (m_inTransaction)
        rollback();
}

void Trasaction::begin()
{
    ZYL_ASSERT(!m_inTransaction);
    m_data = m_backEnd->transaction();
    m_inTransaction = true;
}

void Trasaction::commit()
{
    ZYL_ASSERT(m_inTransaction);
    m_backEnd->commit(m_data);
    m_inTransaction = false;
}

void Trasaction::rollback()
{
    ZYL_ASSERT(m_inTransaction);
    m_backEnd->rollback(m_data);
    m_inTransaction = false;
}

} // namespace NHistory::db
