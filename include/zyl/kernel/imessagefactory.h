/*
 * Declares the abstract calls that turn message data into an IMessage, with separate entries for
 * received, sent, archived and imported messages. The creating calls hand the result back as a
 * Ptr, while resend() takes an existing message and returns nothing. Delivery wishes travel as a
 * flag set in the createOutgoing() overloads.
 */
#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/izylclassfactory.h>

#include <QDateTime>
#include <QFlags>
#include <QString>

class CFlagsContainer;
class IContact;
class IConversation;
class IMessage;
class ITalker;
class IZylContact;

namespace zyl {
struct Message;
}

// The one place where messages are made; every message made goes to the
// pool.
class IMessageFactory : public virtual IZylClassFactory
{
public:
    // Each value is a single bit, so wishes combine: SendImmediately | SendDirect is 1 | 2 = 3. A
    // further flag needs the next free bit, 4.
    enum CreateMessageFlag
    {
        // The message must be delivered at once.
        SendImmediately = 1,
        // Only through the given protocol contact.
        SendDirect = 2,
    };
    Q_DECLARE_FLAGS(CreateMessageFlags, CreateMessageFlag)

    virtual Ptr<IMessage> createIncoming(Ptr<IContact> const& a_contact, Ptr<IConversation> const& a_conversation,
        QString const& a_formattedText, QString const& a_text, QDateTime const& a_created, bool a_delayed,
        CFlagsContainer const& a_flags)
        = 0;
    virtual Ptr<IMessage> createIncoming(Ptr<IContact> const& a_contact, QString const& a_formattedText,
        QString const& a_text, QDateTime const& a_created, bool a_delayed, CFlagsContainer const& a_flags)
        = 0;
    virtual Ptr<IMessage> createOutgoing(Ptr<IContact> const& a_contact, Ptr<IConversation> const& a_conversation,
        QString const& a_formattedText, CreateMessageFlags const& a_options, CFlagsContainer const& a_flags)
        = 0;
    virtual Ptr<IMessage> createOutgoing(Ptr<IContact> const& a_contact, QString const& a_formattedText,
        CreateMessageFlags const& a_options, CFlagsContainer const& a_flags)
        = 0;
    virtual Ptr<IMessage> createOutgoing(Ptr<IZylContact> const& a_contact, Ptr<IConversation> const& a_conversation,
        QString const& a_formattedText, CreateMessageFlags const& a_options, CFlagsContainer const& a_flags)
        = 0;
    // Takes the options by value where the other overloads take a const reference; an override
    // must repeat this exactly.
    virtual Ptr<IMessage> createOutgoing(Ptr<IZylContact> const& a_contact, QString const& a_formattedText,
        CreateMessageFlags a_options, CFlagsContainer const& a_flags)
        = 0;
    // The order of a_from and a_to gives the direction. Neighbouring parameters share types
    // (talkers, bools, texts), so swapped arguments still compile.
    virtual Ptr<IMessage> createArchived(Ptr<IConversation> const& a_conversation, Ptr<ITalker> const& a_from,
        Ptr<ITalker> const& a_to, QDateTime const& a_created, bool a_delivered, bool a_immediately,
        QDateTime const& a_deliveredDate, QString const& a_formattedText, QString const& a_text)
        = 0;
    virtual Ptr<IMessage> createImport(zyl::Message const& a_record) = 0;
    virtual Ptr<IMessage> createSimpleOutgoing(Ptr<IContact> const& a_contact, QString const& a_text) = 0;
    virtual void resend(Ptr<IMessage> const& a_message) = 0;
};

// Has to stand outside the class; without it, or-ing two enumerators gives an int, which does not
// convert implicitly to the flag set.
Q_DECLARE_OPERATORS_FOR_FLAGS(IMessageFactory::CreateMessageFlags)
