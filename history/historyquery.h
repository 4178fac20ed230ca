#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/sequence/exception.h>
#include <weftline/sequence/logic_error.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/exchangerecords.h>
#include <zyl/kernel/iconversation.h>
#include <zyl/kernel/imessage.h>
#include <zyl/plugins/ihistoryquery.h>

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

namespace NHistory {

class CHistory;

// Ends the steps of a query that was stopped.
class historyQueryStopped : public BaseLogicError
{
public:
    historyQueryStopped();
};

// One request for stored conversations and messages: it lists the
// talkers' conversations from the local store and the service, or searches
// the service for a pattern, and announces every live object it obtains.
class CHistoryQuery : public CSmartObjectEx<ISmartObject>, public virtual IHistoryQuery, public CopyLogger
{
    Q_OBJECT
public:
    explicit CHistoryQuery(Ptr<CHistory> const& a_history);
    ~CHistoryQuery() override;

    void addTalker(Ptr<ITalker> const& a_talker) override;
    void addTalker(Buddy const& a_buddy) override;
    void setPeriod(QDateTime const& a_from, QDateTime const& a_to) override;
    void setPattern(QString const& a_pattern) override;
    void setLast(int a_last) override;
    void process() override;
    // Every later step of the query stops.
    void endProcess();

    bool requestingConversation() const override;
    bool requestedAllConversation() const override;
    int numberOfRequestedConversation() const override;
    int numberOfReceivedConversation() const override;
    bool requestingMesasges() const override;
    bool requestedAllMessages() const override;
    int numberOfRequestedMessages() const override;
    int numberOfReceivedMessages() const override;

signals:
    void message(MessagePtr a_message);
    void conversation(ConversationPtr a_conversation);
    void highlight(QString a_text);
    void progress();
    void error();

private:
    enum Notice
    {
        LocalListing,
        ServerListing,
        ServerConversation,
        LocalFetch,
        ServerFetch,
        ServerMessage,
        Search,
        NoticeCount
    };

    Ptr<CHistory> history() const;
    Ptr<CHistoryQuery> self();
    void checkContinue() const;
    void printStatus();
    void receiveConversation(Ptr<IConversation> const& a_conversation);
    void receiveMessages(Ptr<IMessage> const& a_message);
    // Posts the notice the first time its kind fails.
    void notify(Notice a_kind, char const* a_text, bool a_shown = true);

    // The error steps: each logs, counts and rethrows.
    void queryConversationsError(sequence::exception const& a_error, bool a_local);
    void searchError(sequence::exception const& a_error);
    void creteConversationError(sequence::exception const& a_error, bool a_local, zyl::Conversation const& a_record);
    void fetchConversationError(sequence::exception const& a_error, bool a_local, Ptr<IConversation> const& a_live);
    void creteMessageError(sequence::exception const& a_error, bool a_local, zyl::Message const& a_record);

    // Without a pattern.
    void processNoPattern();
    void recevieConversations(QList<zyl::Conversation> const& a_conversations, bool a_local);
    void receiveMessages(QList<zyl::Message> const& a_messages, bool a_local);
    // With one.
    void processPattern();
    void receiveServerSearchResult(QList<QPair<quint64, QList<quint64>>> const& a_result);
    void receiveServerSearchResult2(Ptr<IConversation> const& a_conversation, QList<quint64> const& a_ids);

    QSet<Buddy> m_talkers;
    QPair<QDateTime, QDateTime> m_period;
    bool m_begin = false;
    QString m_pattern;
    int m_last = -1;
    int m_conversationState = 0;
    int m_requestedConversations = 0;
    int m_receivedConversations = 0;
    int m_messageState = 0;
    int m_requestedMessages = 0;
    int m_receivedMessages = 0;
    bool m_stopped = false;
    bool m_shown[NoticeCount] = {};
};

} // namespace NHistory
