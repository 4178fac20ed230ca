#include "checkerror.h"
#include "sqlvalues.h"

#include <weftline/logger/log.h>
#include <zyl/db_backend/backend.h>
#include <zyl/db_backend/dberrors.h>

#include <QSqlQuery>

#include <utility>
#include <vector>

namespace NHistory::db {

struct SyncAnswers
{
    char const* table;
    wchar_t const* logName;
    char const* cancel;
    char const* store;
};

namespace {

int const kSyncLogLevel = 8;

// The send marks of Messages.ServerSent.
int const kHandedOut = 1;
// The message cannot be sent as it is stored; only a newer program could
// clear this, and the opening's repair leaves it.
int const kNeverToSend = 2;

// A conversation's cancel clears only a mark that was set; its Sync stays
// 1, so it is offered again after the next opening. A message's clears
// always, so the next request offers it again.
SyncAnswers const kConversationAnswers = {
    "Conversations",
    L"conversation",
    "UPDATE Conversations SET ServerSent=0 WHERE id=:id AND ServerSent=1",
    "UPDATE Conversations SET ServerSent=0, ServerId=:sId WHERE id=:id ",
};

SyncAnswers const kMessageAnswers = {
    "Messages",
    L"message",
    "UPDATE Messages SET ServerSent=0 WHERE id=:id",
    "UPDATE Messages SET ServerId=:sId WHERE id=:id",
};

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
    return answerSync(kConversationAnswers, a_ids);
}

quint64 CBackEnd::syncMessage(QPair<quint64, quint64> const& a_ids)
{
    return answerSync(kMessageAnswers, a_ids);
}

// A server id of 0 cancels the hand-out; any other is stored. No local row
// is removed, so the answer is always 0.
quint64 CBackEnd::answerSync(SyncAnswers const& a_answers, QPair<quint64, quint64> const& a_ids)
{
    LOG_TRACE << L"[db] sync " << a_answers.logName << L": lid = " << a_ids.first << L" sid = " << a_ids.second;
    if (a_ids.second != 0) {
        ZYL_LOG_AT(kSyncLogLevel) << L"save " << a_answers.logName << L" synced " << a_ids.first << L" "
                                  << a_ids.second;
        storeServerId(a_answers.table, a_answers.store, a_ids);
        return 0;
    }
    QSqlQuery query(m_db);
    query.prepare(QString::fromLatin1(a_answers.cancel));
    query.bindValue(QStringLiteral(":id"), idValue(a_ids.first));
    query.exec();
    check_error<writeError>(query);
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
