#pragma once

#include <weftline/application/rate_limit.h>
#include <weftline/reference/weak.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/exchangerecords.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/kernel/izylmessagefilter.h>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <vector>

namespace NKernel {

class CContact;
class CConversation;
class CConversationFactory;
class CMessage;
class CMessageFactory;
class CRequest;

// The one message pool of the kernel: every new message is filtered,
// announced and, when outgoing, sent from here. Messages made for the
// history (archived, or carrying a history id) never pass it.
class CMessagePool : public CSmartObjectEx<IZylCore>, public virtual IMessagePool
{
    Q_OBJECT
public:
    explicit CMessagePool(Ptr<IZylCore> const& a_core);
    ~CMessagePool() override;

    // Makes the two factories; called once, right after construction.
    void init();

    Ptr<IConversationFactory> conversationFactory() override;
    Ptr<IMessageFactory> messageFactory() override;
    Ptr<CMessageFactory> _messageFactory();

    void onSent(MessagePtr const& a_message) override;
    void onSentFailed(MessagePtr const& a_message) override;
    void addTalkerToConversation(Ptr<IConversation> const& a_conversation, Ptr<ITalker> const& a_talker) override;
    void addIncomingFilter(Ptr<IZylMessageFilter> const& a_filter) override;
    void addOutgoingFilter(Ptr<IZylMessageFilter> const& a_filter) override;
    void addArchiveFilter(Ptr<IZylMessageFilter> const& a_filter) override;

    // The filters in the order they were added; a filter leaves with its
    // owner.
    weak_list<IZylMessageFilter> const& incomingFilters() const;
    weak_list<IZylMessageFilter> const& outgoingFilters() const;

    // The entries of the messages the factories make.
    void onMessageCreated(Ptr<CMessage> const& a_message);
    // A sender past its share of requests is ignored before any filter
    // sees it; the user's own offers are not counted.
    void onRequestCreated(Ptr<CRequest> const& a_request);
    // Announce a record unless its live object is archived already.
    void onCreatedImport(zyl::Message const& a_record);
    void onCreatedImport(zyl::Conversation const& a_record);
    void onMessageExchange(QString const& a_text, MessagePtr const& a_message);
    void onMessageReaded(Ptr<CMessage> const& a_message);
    void onAllContactMessageReaded(Ptr<CContact> const& a_contact) const;

    void endConversation(Ptr<IConversation> const& a_conversation);
    void cleanUp();

signals:
    void messageCreated(MessagePtr a_message);
    void messageTransported(MessagePtr a_message);
    void messageImported(zyl::Message a_message);
    void conversationCreated(ConversationPtr a_conversation);
    void conversationTalkersChanged(ConversationPtr a_conversation);
    void conversationFinished(ConversationPtr a_conversation);
    void conversationImported(zyl::Conversation a_conversation);
    void messageDelivered(MessagePtr a_message, QDateTime a_dateTime, QString a_text);
    void messageDeliveredDelayed(MessagePtr a_message, QString a_text);
    void messageDeliveredFaild(MessagePtr a_message, QString a_text);

private:
    // One queued send. Each attempt has its own number, so that an answer
    // of an attempt the action has left behind is dropped.
    struct sendAction
    {
        enum State
        {
            begin = 0,
            sendingDirectImmediately,
            sendingImmediately,
            sendingDirect,
            sending,
            deliveredImmediately,
            deliveredDelayed,
            deliveryFailed,
        };

        Ptr<IMessage> msg;
        Ptr<IContact> directContact;
        // The protocol contacts still to try, from position next on.
        QList<Ptr<IContact>> otherContacts;
        int next = 0;
        bool mayDelay = true;
        int state = begin;
        quint64 attempt = 0;
    };

    // The filters that ask about the message, in the order they ask.
    std::vector<Ptr<IZylMessageFilter>> incomingFiltersInOrder() const;
    void onCreateCommon(Ptr<CMessage> const& a_message);
    void setNewMessage(Ptr<CMessage> const& a_message);
    void setReadedMessage(Ptr<CMessage> const& a_message);

    void processMessages(Ptr<IMessage> const& a_message);
    void appendSendAction(Ptr<IMessage> const& a_msg);
    void actionFromBegin(sendAction& a_action);
    void actionFromSendingDirectImmediately(sendAction& a_action);
    void actionFromSendingImmediately(sendAction& a_action);
    void actionFromSendingDirect(sendAction& a_action);
    void actionFromSending(sendAction& a_action);
    void endAction(sendAction& a_action);
    // Hands the message to the contact. The answer may come during the
    // registration and end the action: the action is not used after it.
    void attempt(sendAction& a_action, Ptr<IContact> const& a_contact, bool a_reportError);
    void attemptEnded(Ptr<IMessage> const& a_message, quint64 a_attempt, bool a_sent);

    QHash<Ptr<IMessage>, sendAction> m_sendQuery;
    quint64 m_lastAttempt = 0;
    Ptr<CMessageFactory> m_messageFactory;
    Ptr<CConversationFactory> m_conversationFactory;
    QHash<Ptr<CContact>, QSet<Ptr<CMessage>>> m_unreadMessages;
    weak_list<IZylMessageFilter> m_incomingFilters;
    weak_list<IZylMessageFilter> m_outgoingFilters;
    CRateLimit m_requestLimit;
};

} // namespace NKernel
