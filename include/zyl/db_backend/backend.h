#pragma once

#include <weftline/logger/object_with_logger.h>
#include <zyl/kernel/exchangerecords.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QSqlDatabase>
#include <QString>

#include <memory>

class QSqlQuery;

namespace NHistory {

// The log tag that names the object a history record comes from; the
// worker, the back end and the per-account history each set their own value.
extern wchar_t const kObjectTag[];

namespace db {

// The schema version the Version table holds.
enum Verstion
{
    Invalide = 0,
    WithProtocol = 1,
    WithNetwork = 2,
    Unknown = 255,
};

char const* versionLogName(Verstion a_version);

// The statements that answer the hand-outs of one table.
struct SyncAnswers;

// The current row of an executed query, handed to the row readers.
struct Result
{
    QSqlQuery const& query;
};

// The SQLite history of one Zyl account: opens "history.sqlite" and brings
// it to the current schema, runs statements inside the worker's
// transactions and keeps the talker ids it has seen. Used by one thread,
// the one that called open.
class CBackEnd : public CopyLogger
{
public:
    // The talker caches as they were when a transaction began.
    struct TransactionData
    {
        QHash<Buddy, quint64> buddyIds;
        QHash<quint64, Buddy> buddies;
    };
    using TransactionDataPtr = std::unique_ptr<TransactionData>;

    explicit CBackEnd(IObjectWithLogger const* a_owner);
    CBackEnd(CBackEnd const&) = delete;
    CBackEnd& operator=(CBackEnd const&) = delete;
    ~CBackEnd() override;

    // How long a statement waits for another connection's lock; takes
    // effect at the next open.
    void setBusyTimeout(int a_milliseconds);

    // Raises a sequence::exception when the file cannot serve as the history.
    void open(QString const& a_path);
    void close();

    TransactionDataPtr transaction();
    // A failed commit raises writeError and keeps the snapshot for the
    // rollback that must follow.
    void commit(TransactionDataPtr& a_data);
    void rollback(TransactionDataPtr& a_data);

    quint64 insertConversation(zyl::Conversation const& a_conversation);
    quint64 updateConversation(zyl::Conversation const& a_conversation);
    quint64 addConversation(zyl::Conversation const& a_conversation);
    void setConversationMembers(quint64 a_conversationId, QSet<Buddy> const& a_talkers);

    quint64 insertMessage(zyl::Message const& a_msg);
    quint64 updateMessage(zyl::Message const& a_msg);
    quint64 addMessage(zyl::Message const& a_msg);
    void setMessageTalkers(quint64 a_id, Buddy const& a_from, Buddy const& a_to);

    quint64 buddyIdInDB(Buddy const& a_buddy);
    quint64 queryBuddyIdFromDb(Buddy const& a_buddy);
    quint64 addBuddyToDB(Buddy const& a_buddy);
    Buddy buddyFromDB(int a_id);
    Buddy queryBuddy(int a_id);

    // The ids are (local id, server id); a server id of 0 never matches.
    zyl::Conversation getConversation(QPair<quint64, quint64> const& a_ids);
    zyl::Message getMessages(QPair<quint64, quint64> const& a_ids);
    // Newest first.
    QList<zyl::Message> fetchConversation(quint64 const& a_conversationId);
    // Newest start first; a conversation is listed once per searched member.
    QList<zyl::Conversation> searchConversation(
        QSet<Buddy> const& a_talkers, QPair<QDateTime, QDateTime> const& a_period, int a_limit);
    QSet<Buddy> getConversationMembers(quint64 a_conversationId);
    zyl::Conversation readConversation(Result const& a_row);
    zyl::Message readMessage(Result const& a_row, bool a_withoutConversationColumn);

    // The next records to send to the service, already marked as handed out.
    QList<zyl::Conversation> getConversationsForSync(int a_limit);
    QList<zyl::Message> getMessagesForSync(int a_limit);
    // The service's answer (local id, server id); a server id of 0 cancels.
    // The result is the local id of a row the answer removed: always 0, as
    // no local row is removed on a clash.
    quint64 syncConversation(QPair<quint64, quint64> const& a_ids);
    quint64 syncMessage(QPair<quint64, quint64> const& a_ids);

private:
    void openConnection();
    void bringToCurrentSchema();
    void upgradeSchema();
    bool isDamaged();
    bool precheckDB();
    Verstion version();
    void convertDB();
    bool checkDB();
    enum FileContents
    {
        NoHistory,
        HoldsHistory,
        Unreadable,
    };
    void rebuild();
    // Builds the tables anew; with a copy kept, tells the user where.
    void recreateKeeping(QString const& a_copy);
    FileContents fileContents();
    QString keepDamagedCopy(bool a_emptyAfter);
    void recreateDB();
    void dropTables();
    void createTables();
    void prepareDB();
    void closeDB();
    void remember(Buddy const& a_buddy, quint64 a_id);
    // A write statement prepared once and kept until the connection closes;
    // one whose preparation failed is not kept, and executing it fails.
    QSqlQuery& statement(QString const& a_text);
    quint64 answerSync(SyncAnswers const& a_answers, QPair<quint64, quint64> const& a_ids);
    // Gives a row its server id (local id, server id) by the update given.
    void storeServerId(char const* a_table, char const* a_update, QPair<quint64, quint64> const& a_ids);
    // Another row of the table than the local id holds the server id.
    bool serverIdHeldElsewhere(char const* a_table, QPair<quint64, quint64> const& a_ids);

    QSqlDatabase m_db;
    QHash<Buddy, quint64> m_buddyIds;
    QHash<quint64, Buddy> m_buddies;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_statements;
    std::shared_ptr<QSqlQuery> m_failedStatement;
    int m_busyTimeout;
};

// Both texts are present and valid UTF-8: only such a message goes to the
// service.
bool isMessageCorrect(zyl::Message const& a_msg);

} // namespace db
} // namespace NHistory
