/*
 * Reads conversations and messages from the history tables, by id, by conversation or by search.
 * The row readers pick columns by position, so the order in each SELECT here must match the
 * indexes in readConversation or readMessage. Finding nothing gives an empty record or list, while
 * a failed query raises the error type of the method that ran it. readConversation also queries
 * the members, so a search runs one more query for every conversation it finds.
 */
#include "checkerror.h"
#include "columns.h"
#include "sqlvalues.h"
#include <zyl/db_backend/recordlog.h>

#include <weftline/logger/log.h>
#include <zyl/db_backend/backend.h>
#include <zyl/db_backend/dberrors.h>

#include <QSqlQuery>
#include <QStringList>

namespace NHistory::db {

namespace {

QString const kTextType = QStringLiteral("text");

// Reverses the cast in idValue: ids are stored signed, so 18446744073709551615 lies in the file as
// -1 and comes back unchanged here.
quint64 idColumn(Result const& a_row, int a_column)
{
    long long id = 0;
    saveTo(id, a_row, a_column);
    return quint64(id);
}

// A talker id is read by its low 32 bits.
int talkerIdColumn(Result const& a_row, int a_column)
{
    return int(quint32(idColumn(a_row, a_column)));
}

} // namespace

zyl::Conversation CBackEnd::readConversation(Result const& a_row)
{
    zyl::Conversation conversation;
    conversation.localId = idColumn(a_row, 0);
    conversation.serverId = idColumn(a_row, 1);
    saveTo(conversation.dateStart, a_row, 2);
    // 0, NULL and 4294967295 all stand for an open conversation.
    long long finish = 0;
    saveTo(finish, a_row, 3);
    // As a signed number 4294967295 becomes -1, so one test catches it together with 0. Values
    // from 2147483648 up turn negative too and leave dateFinish unset.
    if (qint32(quint32(finish)) > 0)
        conversation.dateFinish = fromTime_t(finish);
    // Needs localId, so it follows the id columns. A failure here raises readError out of
    // whichever method is reading the row.
    conversation.talkers = getConversationMembers(conversation.localId);
    conversation.fill = true;
    return conversation;
}

QSet<Buddy> CBackEnd::getConversationMembers(quint64 a_conversationId)
{
    LOG_TRACE << L"get conversation memebers contaversation " << a_conversationId;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT T.Uin, T.Protocol FROM Talkers T INNER JOIN ConversationMemebers CM ON ( "
                                 "T.Id = CM.TalkerId AND CM.ConvId = ? )"));
    query.addBindValue(idValue(a_conversationId));
    query.exec();
    check_error<readError>(query);
    // A set, so a talker listed twice counts once; the inner join drops member rows that have no
    // talker.
    QSet<Buddy> members;
    while (query.next())
        members.insert(Buddy { query.value(0).toString(), query.value(1).toString() });
    return members;
}

// A row that is not a text message, or whose talkers are unknown, reads as
// the empty record.
zyl::Message CBackEnd::readMessage(Result const& a_row, bool a_withoutConversationColumn)
{
    zyl::Message msg;
    msg.localId = idColumn(a_row, 0);
    msg.serverId = idColumn(a_row, 1);
    int const sender = talkerIdColumn(a_row, 2);
    int const receiver = talkerIdColumn(a_row, 3);
    long long number = 0;
    saveTo(number, a_row, 4);
    msg.time = number;
    saveTo(number, a_row, 5);
    msg.delivered = number;
    QString type;
    saveTo(type, a_row, 6);
    // The comparison is case-sensitive, and a NULL type reads as a null string, which differs as
    // well. The ids already read are dropped with the record.
    if (type != kTextType)
        return zyl::Message();
    saveTo(msg.formattedText, a_row, 7);
    saveTo(msg.text, a_row, 8);
    msg.from = buddyFromDB(sender);
    msg.to = buddyFromDB(receiver);
    if (msg.from.uin.isEmpty() || msg.from.net.isEmpty() || msg.to.uin.isEmpty() || msg.to.net.isEmpty())
        return zyl::Message();
    msg.fill = true;
    // Column 9 is a local conversation id only in some statements. Callers pass true when the
    // SELECT ends at column 8, or when it puts another value there, as the sync query does with
    // the conversation's server id.
    if (!a_withoutConversationColumn)
        msg.conversation.localId = idColumn(a_row, 9);
    return msg;
}

zyl::Conversation CBackEnd::getConversation(QPair<quint64, quint64> const& a_ids)
{
    LOG_TRACE << L"[db] get conversation from db: lid " << a_ids.first << L" sid " << a_ids.second;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    // The ServerId != 0 test keeps a lookup by local id alone, with 0 as the server id, from
    // matching rows that store 0.
    query.prepare(QStringLiteral("SELECT Id, ServerId, Start, Finish FROM Conversations  WHERE Id = :localId OR "
                                 "(ServerId != 0 AND ServerId = :serverId)"));
    query.bindValue(QStringLiteral(":localId"), idValue(a_ids.first));
    query.bindValue(QStringLiteral(":serverId"), idValue(a_ids.second));
    query.exec();
    check_error<getConversationError>(query);
    return query.next() ? readConversation({ query }) : zyl::Conversation();
}

zyl::Message CBackEnd::getMessages(QPair<quint64, quint64> const& a_ids)
{
    LOG_TRACE << L"[db] get message: lid=" << a_ids.first << L" sid=" << a_ids.second;
    QSqlQuery query(m_db);
    // Conversation id comes last, at index 9, which is why readMessage is called with false below.
    query.prepare(QStringLiteral("SELECT Id, ServerId, Sender, Receiver, Sent, Delivered, Type, Content, PlainText, "
                                 "conversationId FROM Messages WHERE id=:id OR ( ServerId = :sId AND ServerId != 0 )"));
    query.bindValue(QStringLiteral(":id"), idValue(a_ids.first));
    query.bindValue(QStringLiteral(":sId"), idValue(a_ids.second));
    query.exec();
    check_error<getMessageError>(query);
    return query.next() ? readMessage({ query }, false) : zyl::Message();
}

// Every row is listed, a row that cannot be read as an empty record with
// only its conversation set.
QList<zyl::Message> CBackEnd::fetchConversation(quint64 const& a_conversationId)
{
    LOG_TRACE << L"[db] fetch conversation " << a_conversationId;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT Id, ServerId, Sender, Receiver, Sent, Delivered, Type, Content, PlainText "
                                 "FROM Messages WHERE ConversationId=:convId ORDER BY Sent DESC"));
    query.bindValue(QStringLiteral(":convId"), idValue(a_conversationId));
    query.exec();
    check_error<fetchConversationError>(query);
    QList<zyl::Message> messages;
    while (query.next()) {
        zyl::Message msg = readMessage({ query }, true);
        // Set after the read, because readMessage may have returned a fresh empty record and this
        // statement does not select the conversation id.
        msg.conversation.localId = a_conversationId;
        messages.append(msg);
    }
    LOG_TRACE << L"fetch result for conversation " << a_conversationId << L" is " << messages.size() << L" messages";
    return messages;
}

// The talker ids are the store's own numbers, the only values written into
// the statement. An open conversation runs until now, so it meets a period
// it started in or before.
QList<zyl::Conversation> CBackEnd::searchConversation(
    QSet<Buddy> const& a_talkers, QPair<QDateTime, QDateTime> const& a_period, int a_limit)
{
    QDateTime const& from = a_period.first;
    QDateTime const& to = a_period.second;
    LOG_TRACE << L"[db] search conversations for " << logForm(a_talkers) << L" from " << from << L" to " << to
              << L" limited " << a_limit;
    QStringList ids;
    for (Buddy const& talker : a_talkers)
        ids.append(QString::number(buddyIdInDB(talker)));
    // For ids 3 and 8 this gives "3, 8". With no talkers the list is empty, and SQLite's IN ()
    // matches no row.
    QString const idList = ids.join(QStringLiteral(", "));
    LOG_TRACE << L"talkers: " << idList.toStdWString();

    QString period;
    // Two spans overlap when each starts before the other ends. A conversation from 100 to 200
    // meets the period 150 to 300, since 100<=300 and 200>=150, but not 250 to 300, since 200<250.
    // With only one end given, only that side is tested; with neither, no period condition is
    // added.
    if (!from.isNull() && !to.isNull())
        period = QStringLiteral(
            "( (C.Finish = 0 AND C.Start<=:to) OR (C.Finish != 0 AND C.Start<=:to AND C.Finish>=:from) )");
    else if (!to.isNull())
        period = QStringLiteral("(C.Start<=:to)");
    else if (!from.isNull())
        period = QStringLiteral("(C.Finish=0 OR C.Finish>=:from)");
    QString join = QStringLiteral("(C.Id=CM.ConvId) AND ( CM.talkerId IN (%1) )").arg(idList);
    if (!period.isEmpty())
        join += QStringLiteral(" AND ") + period;
    QString statement = QStringLiteral(" SELECT C.Id, C.ServerId, C.Start, C.Finish  FROM Conversations C  INNER JOIN "
                                       "ConversationMemebers CM ON ( ")
        + join + QStringLiteral(" ) ORDER BY C.Start DESC");
    // A limit of 0 or less means no limit, so the clause is left out.
    if (a_limit > 0)
        statement += QStringLiteral(" LIMIT :limit");

    QSqlQuery query(m_db);
    // Rows are walked once, so the driver need not cache them; Qt wants this set before the query
    // is prepared.
    query.setForwardOnly(true);
    query.prepare(statement);
    // These binds repeat the tests that built the text, so every placeholder in the statement gets
    // a value and none is bound without one. A change to one side needs the same change to the
    // other.
    if (!from.isNull()) {
        LOG_TRACE << L"search param from: " << toTime_t(from);
        query.bindValue(QStringLiteral(":from"), toTime_t(from));
    }
    if (!to.isNull()) {
        LOG_TRACE << L"search param to: " << toTime_t(to);
        query.bindValue(QStringLiteral(":to"), toTime_t(to));
    }
    if (a_limit > 0)
        query.bindValue(QStringLiteral(":limit"), a_limit);
    query.exec();
    check_error<browseError>(query);
    QList<zyl::Conversation> found;
    while (query.next()) {
        zyl::Conversation conversation = readConversation({ query });
        if (conversation.fill)
            found.append(conversation);
    }
    return found;
}

} // namespace NHistory::db
