#pragma once

#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/iconversation.h>
#include <zyl/kernel/imessage.h>
#include <zyl/kernel/italker.h>
#include <zyl/plugins/ihistoryplugin.h>
#include <zyl/plugins/ihistoryquery.h>

#include <QDateTime>
#include <QList>
#include <QStringList>

// A history query that records how it was set up and, once processed,
// delivers the conversations and messages the test scripted from the event
// loop; its counters are the test's.
class CFakeHistoryQuery : public CSmartObjectEx<ISmartObject>, public virtual IHistoryQuery
{
    Q_OBJECT
public:
    void addTalker(Ptr<ITalker> const& a_talker) override;
    void addTalker(Buddy const& a_buddy) override;
    void setPeriod(QDateTime const& a_from, QDateTime const& a_to) override;
    void setPattern(QString const& a_pattern) override;
    void setLast(int a_last) override;
    void process() override;

    bool requestingConversation() const override { return false; }
    bool requestedAllConversation() const override { return true; }
    int numberOfRequestedConversation() const override { return requestedConversations; }
    int numberOfReceivedConversation() const override { return receivedConversations; }
    bool requestingMesasges() const override { return false; }
    bool requestedAllMessages() const override { return true; }
    int numberOfRequestedMessages() const override { return requestedMessages; }
    int numberOfReceivedMessages() const override { return receivedMessages; }

    // Emits error() now.
    void fail();

    // "addTalker <uin>", "setLast <n>", "setPeriod <from> <to>",
    // "setPattern <text>", "process".
    QStringList calls;
    QList<Ptr<IConversation>> conversations;
    QList<Ptr<IMessage>> messages;
    int requestedConversations = 0;
    int receivedConversations = 0;
    int requestedMessages = 0;
    int receivedMessages = 0;

signals:
    void message(MessagePtr a_message);
    void conversation(ConversationPtr a_conversation);
    void highlight(QString a_word);
    void progress(int a_percent);
    void progress();
    void error();

private slots:
    void deliver();
};

// The history of the message-window tests, which the kernel world's history
// plug-in (registered under the history's name) asks for its queries: every
// query made is kept, and the next one gets the scripted results.
class CFakeHistoryPlugin
{
public:
    Ptr<IHistoryQuery> createQuery(Ptr<IZylAccount> const& a_account);

    QList<Ptr<CFakeHistoryQuery>> queries;
    // What the next query delivers.
    QList<Ptr<IMessage>> nextMessages;
    bool answerNull = false;
};
