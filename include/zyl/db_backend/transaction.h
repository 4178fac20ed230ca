#pragma once

#include <zyl/db_backend/backend.h>

namespace NHistory::db {

// One transaction of the back end for a scope: a guard left while the
// transaction is open rolls it back, talker caches included.
class Trasaction
{
public:
    explicit Trasaction(CBackEnd* a_backEnd);
    Trasaction(Trasaction const&) = delete;
    Trasaction& operator=(Trasaction const&) = delete;
    ~Trasaction();

    void begin();
    void commit();
    void rollback();

private:
    CBackEnd* m_backEnd;
    CBackEnd::TransactionDataPtr m_data;
    bool m_inTransaction = false;
};

} // namespace NHistory::db
