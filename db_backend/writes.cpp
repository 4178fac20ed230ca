/*
 * Stores conversations and messages and returns their local ids. The insert methods first try to
 * match a record by the local or server id it carries, and add a row when that gives 0. A new
 * message also moves its conversation's end and adds sender and receiver to the members,
 * registering unknown talkers on the way. One call runs several statements and opens no
 * transaction itself, so a caller that wants all or nothing must wrap it in one.
 */
#include "checkerror.h"
#include "columns.h"
#include "sqlvalues.h"
#include <zyl/db_backend/recordlog.h>
#include <zyl/textconvertor/utf8_check.h>

#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/db_backend/backend.h>
#include <zyl/db_backend/dberrors.h>

#include <QSqlQuery>

namespace NHistory::db {

namespace {

// 1977-01-30 07:19:49 UTC: an end at or before it is no real end.
quint32 const kEarliestFinish = 223456789u;

// The row of the table (Conversations or Messages) that holds the server
// id; 0 when none does.
quint64 localIdByServerId(QSqlDatabase const& a_db, char const* a_table, quint64 a_serverId)
{
    // The table name goes into the text because SQL cannot bind an identifier. UNIQUE(ServerId)
    // allows one matching row at most, so reading the first is enough.
    QSqlQuery query(a_db);
    query.prepare(QStringLiteral("SELECT id FROM %1 WHERE ServerId=:servId").arg(QLatin1String(a_table)));
    query.bindValue(QStringLiteral(":servId"), idValue(a_serverId));
    query.exec();
    check_error<readError>(query);
    return query.next() ? query.value(0).toULongLong() : 0;
}

// If another row already holds a_serverId, the table's ON CONFLICT IGNORE leaves this row as it
// was and reports no error.
void setServerId(QSqlDatabase const& a_db, char const* a_table, quint64 a_localId, quint64 a_serverId)
{
    QSqlQuery query(a_db);
    query.prepare(QStringLiteral("UPDATE %1 SET ServerId=:servId WHERE id=:id").arg(QLatin1String(a_table)));
    query.bindValue(QStringLiteral(":id"), idValue(a_localId));
    query.bindValue(QStringLiteral(":servId"), idValue(a_serverId));
    query.exec();
    check_error<writeError>(query);
}

} // namespace

// With a local id, updateConversation returns that same id and no row is added. A server id may
// still be unknown here, and its 0 then falls through to addConversation. With neither id each
// call makes a new row, so the caller has to keep the returned id.
quint64 CBackEnd::insertConversation(zyl::Conversation const& a_conversation)
{
    LOG_TRACE << L"[db] insert " << logForm(a_conversation);
    if (a_conversation.localId != 0)
        return updateConversation(a_conversation);
    if (a_conversation.serverId != 0) {
        if (quint64 const stored = updateConversation(a_conversation))
            return stored;
    }
    return addConversation(a_conversation);
}

// A local id is trusted as it is: start and end stay, members are added.
quint64 CBackEnd::updateConversation(zyl::Conversation const& a_conversation)
{
    if (a_conversation.localId != 0) {
        if (a_conversation.serverId != 0)
            setServerId(m_db, "Conversations", a_conversation.localId, a_conversation.serverId);
        setConversationMembers(a_conversation.localId, a_conversation.talkers);
        return a_conversation.localId;
    }
    // Without a local id the server id is all there is to search by, so a caller must not leave
    // both at 0.
    ZYL_ASSERT(a_conversation.serverId != 0);
    quint64 const found = localIdByServerId(m_db, "Conversations", a_conversation.serverId);
    if (found == 0)
        return 0;
    setConversationMembers(found, a_conversation.talkers);
    return found;
}

quint64 CBackEnd::addConversation(zyl::Conversation const& a_conversation)
{
    ZYL_ASSERT(a_conversation.localId == 0);
    QString columns = QStringLiteral("id, start, finish");
    QString values = QStringLiteral("null, :start, :finish");
    // Columns and values must grow in the same order. With a server id they end as "id, start,
    // finish, Sync, ServerId" and "null, :start, :finish, 1, :serverId"; without one, Sync takes
    // its default 0 and ServerId stays NULL.
    if (a_conversation.serverId != 0) {
        columns += QStringLiteral(", Sync, ServerId");
        values += QStringLiteral(", 1, :serverId");
    }
    // A conversation without an end is stored with 0, so its first message with a positive time
    // sets Finish.
    quint32 finish = 0;
    if (!a_conversation.dateFinish.isNull()) {
        finish = toTime_t(a_conversation.dateFinish);
        LOG_TRACE << finish;
        ZYL_ASSERT(finish > kEarliestFinish);
    }
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO Conversations(%1) VALUES (%2)").arg(columns, values));
    query.bindValue(QStringLiteral(":start"), toTime_t(a_conversation.dateStart));
    query.bindValue(QStringLiteral(":finish"), finish);
    if (a_conversation.serverId != 0)
        query.bindValue(QStringLiteral(":serverId"), idValue(a_conversation.serverId));
    query.exec();
    check_error<writeError>(query);
    // Must be read before the members are set: SQLite keeps one last row id per connection, and
    // their inserts would replace it.
    quint64 const id = quint64(query.lastInsertId().toLongLong());
    setConversationMembers(id, a_conversation.talkers);
    return id;
}

// Members are only ever added; the table ignores a pair it holds.
void CBackEnd::setConversationMembers(quint64 a_conversationId, QSet<Buddy> const& a_talkers)
{
    LOG_TRACE << L"[db] set conversaion members " << logForm(a_talkers) << L" for conversation with lid "
              << a_conversationId;
    if (a_conversationId == 0)
        return;
    QSqlQuery& query = statement(
        QStringLiteral("INSERT INTO ConversationMemebers( ConvId, TalkerId ) VALUES (:convId, :talkerId);"));
    // buddyIdInDB works on query objects of its own, so the conversation id bound here survives a
    // talker being registered in between.
    for (Buddy const& talker : a_talkers) {
        query.bindValue(QStringLiteral(":convId"), idValue(a_conversationId));
        query.bindValue(QStringLiteral(":talkerId"), idValue(buddyIdInDB(talker)));
        query.exec();
        check_error<writeError>(query);
    }
}

quint64 CBackEnd::insertMessage(zyl::Message const& a_msg)
{
    LOG_TRACE << L"insert " << logForm(a_msg);
    // updateMessage gives 0 only for an unknown server id without a local id, so the localId == 0
    // that addMessage demands holds. A message that is found returns here and leaves Finish, Sync
    // and the members alone.
    if (a_msg.localId != 0 || a_msg.serverId != 0) {
        if (quint64 const stored = updateMessage(a_msg))
            return stored;
    }
    LOG_TRACE << "Выполнить обычно добавление в базу";
    quint64 const id = addMessage(a_msg);
    // A later message moves the conversation's end and asks for another sync.
    QSqlQuery& finish
        = statement(QStringLiteral("UPDATE Conversations SET Finish=:t, Sync=0 WHERE id=:id AND Finish<:f"));
    // With Finish at 1000, a message at 1200 sets it to 1200 and Sync to 0; one at 1000 or 900
    // matches no row and changes neither.
    finish.bindValue(QStringLiteral(":t"), a_msg.time);
    finish.bindValue(QStringLiteral(":f"), a_msg.time);
    finish.bindValue(QStringLiteral(":id"), idValue(a_msg.conversation.localId));
    finish.exec();
    check_error<writeError>(finish);
    setConversationMembers(a_msg.conversation.localId, QSet<Buddy> { a_msg.from, a_msg.to });
    return id;
}

// A message already stored under its server id keeps what it holds.
quint64 CBackEnd::updateMessage(zyl::Message const& a_msg)
{
    if (a_msg.localId == 0) {
        ZYL_ASSERT(a_msg.serverId != 0);
        return localIdByServerId(m_db, "Messages", a_msg.serverId);
    }
    if (a_msg.serverId != 0)
        setServerId(m_db, "Messages", a_msg.localId, a_msg.serverId);
    return a_msg.localId;
}

quint64 CBackEnd::addMessage(zyl::Message const& a_msg)
{
    ZYL_ASSERT(a_msg.fill);
    ZYL_ASSERT(a_msg.localId == 0);
    // The conversation has to be stored first, since the message row refers to it by local id.
    quint64 const convId = a_msg.conversation.localId;
    ZYL_ASSERT(convId != 0);

    // A plain text that is not clean UTF-8 is kept with "?" for each bad
    // character; its formatted text cannot be trusted then.
    QString text = a_msg.text;
    QString formattedText = a_msg.formattedText;
    if (!isStringCorrect(text)) {
        text = correctString(text, QStringLiteral("?"));
        formattedText = QStringLiteral("");
    }
    QString columns = QStringLiteral("id, sent, conversationId, type, plainText, content, SearchData");
    QString values = QStringLiteral("null, :time, :convId, :type, :text, :formatText, :sd");
    // Only the server id changes the text, so statement() sees two shapes from here.
    if (a_msg.serverId != 0) {
        columns += QStringLiteral(", serverId");
        values += QStringLiteral(", :sId");
    }
    // Prepared once per shape: parsing the statement was most of a burst's time.
    QSqlQuery& query = statement(
        QStringLiteral("INSERT INTO Messages(") + columns + QStringLiteral(") VALUES(") + values + QStringLiteral(")"));
    query.bindValue(QStringLiteral(":time"), a_msg.time);
    query.bindValue(QStringLiteral(":convId"), idValue(convId));
    query.bindValue(QStringLiteral(":type"), QStringLiteral("text"));
    query.bindValue(QStringLiteral(":text"), text);
    query.bindValue(QStringLiteral(":formatText"), formattedText);
    query.bindValue(QStringLiteral(":sd"), a_msg.text.toUpper());
    if (a_msg.serverId != 0)
        query.bindValue(QStringLiteral(":sId"), idValue(a_msg.serverId));
    query.exec();
    check_error<writeError>(query);
    // Read before setMessageTalkers, as that may insert into Talkers: after message 57,
    // registering talker 4 would make the last id 4.
    quint64 const id = quint64(query.lastInsertId().toLongLong());
    setMessageTalkers(id, a_msg.from, a_msg.to);
    return id;
}

// A new sender is registered before a new receiver.
void CBackEnd::setMessageTalkers(quint64 a_id, Buddy const& a_from, Buddy const& a_to)
{
    // The message row exists by now with sender and receiver still NULL; this update fills both.
    ZYL_ASSERT(a_id != 0);
    QVariant const from = idValue(buddyIdInDB(a_from));
    QVariant const to = idValue(buddyIdInDB(a_to));
    QSqlQuery& query = statement(QStringLiteral("UPDATE Messages SET sender=:from, receiver=:to WHERE id=:id"));
    query.bindValue(QStringLiteral(":id"), idValue(a_id));
    query.bindValue(QStringLiteral(":from"), from);
    query.bindValue(QStringLiteral(":to"), to);
    query.exec();
    check_error<writeError>(query);
}

} // namespace NHistory::db
