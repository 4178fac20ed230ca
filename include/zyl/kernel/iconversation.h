#pragma once

#include <weftline/reference/iterator.h>
#include <weftline/reference/ptr.h>
#include <weftline/smartobject/ismartobject.h>
#include <zyl/kernel/iindexedobject.h>

#include <QDateTime>
#include <QMetaType>

class IMessage;
class ITalker;

// A conversation: the protocol contacts taking part and its times. It holds
// no link to its messages; they hold it.
class IConversation : public virtual ISmartObject, public virtual IIndexedObject
{
public:
    virtual Ptr<IIterator<IMessage>> messagesIterator() = 0;
    // A copy of the members taken at the call.
    virtual Ptr<IIterator<ITalker>> talkersIterator() = 0;
    virtual Ptr<IConstIterator<ITalker>> talkersIterator() const = 0;
    virtual QDateTime begin() const = 0;
    // Null while the conversation is open.
    virtual QDateTime end() const = 0;
    virtual void finish() = 0;
    virtual void addMessage(Ptr<IMessage> const& a_message) = 0;
    virtual bool isFinished() = 0;
    // It has a local or a server id.
    virtual bool isArchived() const = 0;
};

// The name a conversation stands under in Qt signal and slot signatures.
using ConversationPtr = Ptr<IConversation>;
Q_DECLARE_METATYPE(ConversationPtr)
