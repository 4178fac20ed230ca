#include "checkerror.h"
#include "sqlvalues.h"

#include <weftline/logger/log.h>
#include <zyl/db_backend/backend.h>
#include <zyl/db_backend/dberrors.h>

#include <QSqlQuery>

#include <utility>
#include <vector>

namespace NHistory::db {

namespace {

int const kSyncLogLevel = 8;

// The send marks of Messages.ServerSent.
int const kHandedOut = 1;
// The message cannot be sent as it is stored; only a newer program could
// clear this, and the opening's repair leaves it.
int const kNeverToSend = 2;

} // namespace

QList<zyl::Conversation> CBackEnd::getConversationsForSync(int a_limit)
{
    LOG_TRACE << L"[db] get conversations for sync, limit " << a_limit;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT Id, ServerId, Start, Finish  FROM Conversations C  WHERE Sync = 0 ORDER BY "
                                 "Start DESC LIMIT ?"));
    query.addBindValue(a_limit);
    query.exec();
    check_error<getNonsyncedConversationsError>(query);
    QList<zyl::Conversation> conversations;
    while (query.next())
        conversations.append(readConversation({ query }));
    // Marked once the selection has ended, so that it never sees its own marks.
    for (zyl::Conversation const& conversation : conversations) {
        QSqlQuery mark(m_db);
        mark.prepare(QStringLiteral("UPDATE Conversations SET ServerSent=1, Sync=1 WHERE id = ?"));
        mark.addBindValue(idValue(conversation.localId));
        mark.exec();
        check_error<markSendConversationError>(mark);
    }
    return conversations;
}

// The double-quoted "text" is the word text: no column has that name.
QList<zyl::Message> CBackEnd::getMessagesForSync(int a_limit)
{
    LOG_TRACE << L"[db] get messages for sync, limit " << a_limit;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT M.Id, M.serverId, M.Sender, M.Receiver, M.Sent, M.Delivered, M.Type, M.Content, M.PlainText, "
        "C.ServerId FROM Messages M INNER JOIN Conversations C  ON M.ServerId IS null AND M.Type=\"text\" AND "
        "C.Id=M.ConversationId AND M.ServerSent = 0 AND C.ServerId is not null  ORDER BY C.ServerId, M.Sent DESC "
        "LIMIT ?"));
    query.addBindValue(a_limit);
    query.exec();
    check_error<getNonsyncedMessagesError>(query);
    // The row's own id: a row that reads as the empty record has none.
    std::vector<std::pair<quint64, zyl::Message>> rows;
    while (query.next()) {
        zyl::Message msg = readMessage({ query }, true);
        msg.conversation.serverId = query.value(9).toULongLong();
        rows.emplace_back(query.value(0).toULongLong(), msg);
    }
    QList<zyl::Message> messages;
    for (auto const& [id, msg] : rows) {
        bool const correct = isMessageCorrect(msg);
        if (correct) {
            messages.append(msg);
        } else {
            LOG_WARN << L"message " << id << L" cannot be sent: its texts are missing or not UTF-8";
        }
        QSqlQuery mark(m_db);
        mark.prepare(QStringLiteral("UPDATE Messages SET ServerSent=? WHERE Id=?"));
        mark.addBindValue(correct ? kHandedOut : kNeverToSend);
        mark.addBindValue(idValue(id));
        mark.exec();
        check_error<markSendMessageError>(mark);
    }
    return messages;
}

quint64 CBackEnd::syncConversation(QPair<quint64, quint64> const& a_ids)
{
    LOG_TRACE << L"[db] sync conversation: lid = " << a_ids.first << L" sid = " << a_ids.second;
    if (a_ids.second == 0) {
        conversationSyncCancel(a_ids.first);
        return 0;
    }
    return conversationSynced(a_ids);
}

void CBackEnd::conversationSyncCancel(quint64 a_localId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE Conversations SET ServerSent=0 WHERE id=:id AND ServerSent=1"));
    query.bindValue(QStringLiteral(":id"), idValue(a_localId));
    query.exec();
    check_error<writeError>(query);
}

quint64 CBackEnd::conversationSynced(QPair<quint64, quint64> a_ids)
{
    ZYL_LOG_AT(kSyncLogLevel) << L"save conversation synced " << a_ids.first << L" " << a_ids.second;
    storeServerId("Conversations", "UPDATE Conversations SET ServerSent=0, ServerId=:sId WHERE id=:id ", a_ids);
    return 0;
}

quint64 CBackEnd::syncMessage(QPair<quint64, quint64> const& a_ids)
{
    LOG_TRACE << L"[db] sync message: lid = " << a_ids.first << L" sid = " << a_ids.second;
    if (a_ids.second == 0) {
        messageSyncCancel(a_ids.first);
        return 0;
    }
    return messageSynced(a_ids);
}

void CBackEnd::messageSyncCancel(quint64 a_localId)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE Messages SET ServerSent=0 WHERE id=:id"));
    query.bindValue(QStringLiteral(":id"), idValue(a_localId));
    query.exec();
    check_error<writeError>(query);
}

quint64 CBackEnd::messageSynced(QPair<quint64, quint64> a_ids)
{
    LOG_TRACE << L"message synced: lid " << a_ids.first << L" sid " << a_ids.second;
    storeServerId("Messages", "UPDATE Messages SET ServerId=:sId WHERE id=:id", a_ids);
    return 0;
}

// A server id that another local row already holds is the service's fault
// or an old clash: both rows stay as they are, the clash is logged, and the
// row keeps its send mark until the next opening.
void CBackEnd::storeServerId(char const* a_table, char const* a_update, QPair<quint64, quint64> const& a_ids)
{
    QSqlQuery query(m_db);
    query.prepare(QString::fromLatin1(a_update));
    query.bindValue(QStringLiteral(":id"), idValue(a_ids.first));
    query.bindValue(QStringLiteral(":sId"), idValue(a_ids.second));
    query.exec();
    QSqlError const error = query.lastError();
    if (error.isValid()) {
        LOG_ERROR << L"save " << a_table << L" synced " << a_ids.first << L" " << a_ids.second << L" error: "
                  << error.text().toStdWString();
        if (error.type() != QSqlError::TransactionError)
            throw_exception(new writeError(error.text()));
    } else if (query.numRowsAffected() > 0 || !serverIdHeldElsewhere(a_table, a_ids)) {
        return;
    }
    LOG_ERROR << a_table << L" sync conflict " << a_ids.first << L" sid " << a_ids.second
              << L": the server id belongs to another row; both rows are left as they are";
}

bool CBackEnd::serverIdHeldElsewhere(char const* a_table, QPair<quint64, quint64> const& a_ids)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT id FROM %1 WHERE ServerId=:sId AND id!=:id").arg(QLatin1String(a_table)));
    query.bindValue(QStringLiteral(":sId"), idValue(a_ids.second));
    query.bindValue(QStringLiteral(":id"), idValue(a_ids.first));
    return query.exec() && query.next();
}

} // namespace NHistory::db
