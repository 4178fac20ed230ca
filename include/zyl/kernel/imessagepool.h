#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/smartobject/ismartobject.h>
#include <zyl/kernel/iconversation.h>
#include <zyl/kernel/imessage.h>

class IConversationFactory;
class IMessageFactory;
class ITalker;
class IZylMessageFilter;

// The message hub of the kernel: it filters, announces and sends the
// messages; its signals come through getQObject().
class IMessagePool : public virtual ISmartObject
{
public:
    // Null before the pool's init.
    virtual Ptr<IConversationFactory> conversationFactory() = 0;
    virtual Ptr<IMessageFactory> messageFactory() = 0;
    // An attempt to send the message succeeded, or failed.
    virtual void onSent(MessagePtr const& a_message) = 0;
    virtual void onSentFailed(MessagePtr const& a_message) = 0;
    // Announces a new member of the conversation.
    virtual void addTalkerToConversation(Ptr<IConversation> const& a_conversation, Ptr<ITalker> const& a_talker) = 0;
    // Filters are held weakly and leave with their owner; null is ignored.
    virtual void addIncomingFilter(Ptr<IZylMessageFilter> const& a_filter) = 0;
    virtual void addOutgoingFilter(Ptr<IZylMessageFilter> const& a_filter) = 0;
    virtual void addArchiveFilter(Ptr<IZylMessageFilter> const& a_filter) = 0;
};
