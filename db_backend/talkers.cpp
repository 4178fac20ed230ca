/*
 * Maps talkers to their row ids in Talkers and back, through two caches that remember() fills
 * together. Both directions look in memory first and then in the table; only the way from address
 * to id ends by inserting a row. An id of 0 stands for no talker, which works because SQLite
 * numbers the rows of a new table from 1.
 */
#include "checkerror.h"

#include <weftline/logger/log.h>
#include <zyl/db_backend/backend.h>
#include <zyl/db_backend/dberrors.h>

#include <QSqlQuery>

namespace NHistory::db {

// An address is registered on first use, also when it is only searched for.
quint64 CBackEnd::buddyIdInDB(Buddy const& a_buddy)
{
    if (!m_buddyIds.isEmpty()) {
        if (quint64 const cached = m_buddyIds.value(a_buddy))
            return cached;
    }
    // Talkers has no UNIQUE over Uin and Protocol, so asking the table before inserting is what
    // keeps one row per address.
    if (quint64 const stored = queryBuddyIdFromDb(a_buddy))
        return stored;
    return addBuddyToDB(a_buddy);
}

quint64 CBackEnd::queryBuddyIdFromDb(Buddy const& a_buddy)
{
    LOG_TRACE << L"query id from db for " << a_buddy;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT Id FROM Talkers WHERE uin=? AND protocol=?"));
    query.addBindValue(a_buddy.uin);
    query.addBindValue(a_buddy.net);
    query.exec();
    check_error<readError>(query);
    if (!query.next())
        return 0;
    quint64 const id = query.value(0).toULongLong();
    remember(a_buddy, id);
    return id;
}

quint64 CBackEnd::addBuddyToDB(Buddy const& a_buddy)
{
    LOG_TRACE << L"add " << a_buddy << L" to db";
    QSqlQuery query(m_db);
    // The null id makes SQLite choose the row id, which lastInsertId then reports.
    query.prepare(QStringLiteral("INSERT INTO Talkers(%1) VALUES(%2)")
                      .arg(QStringLiteral("id, Uin, Protocol"), QStringLiteral("null, ?, ?")));
    query.addBindValue(a_buddy.uin);
    query.addBindValue(a_buddy.net);
    query.exec();
    check_error<writeError>(query);
    quint64 const id = quint64(query.lastInsertId().toLongLong());
    remember(a_buddy, id);
    return id;
}

Buddy CBackEnd::buddyFromDB(int a_id)
{
    if (a_id == 0)
        return Buddy();
    // Widened exactly as in queryBuddy, so both use one key: -1 becomes 18446744073709551615 in
    // each.
    auto const cached = m_buddies.constFind(quint64(qint64(a_id)));
    if (cached != m_buddies.constEnd())
        return cached.value();
    return queryBuddy(a_id);
}

Buddy CBackEnd::queryBuddy(int a_id)
{
    LOG_TRACE << L"query buddy from db with id " << a_id;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT T.Uin, T.Protocol FROM Talkers T WHERE ( T.Id = ? )"));
    query.addBindValue(a_id);
    query.exec();
    check_error<readError>(query);
    // An unknown id is not cached, so a later request for it queries again.
    if (!query.next())
        return Buddy();
    Buddy const buddy { query.value(0).toString(), query.value(1).toString() };
    remember(buddy, quint64(qint64(a_id)));
    return buddy;
}

void CBackEnd::remember(Buddy const& a_buddy, quint64 a_id)
{
    m_buddyIds.insert(a_buddy, a_id);
    m_buddies.insert(a_id, a_buddy);
}

} // namespace NHistory::db
