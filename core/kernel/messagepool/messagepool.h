#pragma once

#include <weftline/reference/weak.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/kernel/exchangerecords.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/kernel/izylmessagefilter.h>

#include <QDateTime>
#include <QString>

namespace NKernel {

class CContact;
class CConversationFactory;
class CMessage;
class CMessageFactory;
class CRequest;

// The one message pool of the kernel: every new message is filtered,
// announced and, when outgoing, sent from here.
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
    Ptr<CMessageFactory> m_messageFactory;
    Ptr<CConversationFactory> m_conversationFactory;
    weak_list<IZylMessageFilter> m_incomingFilters;
    weak_list<IZylMessageFilter> m_outgoingFilters;
};

} // namespace NKernel
