#pragma once

#include <weftline/reference/ptr.h>
#include <weftline/smartobject/ismartobject.h>
#include <zyl/kernel/iindexedobject.h>

#include <QByteArray>
#include <QDateTime>
#include <QFlags>
#include <QMetaType>
#include <QString>

class IConversation;
class ITalker;

// One message or request of a conversation: its texts, talkers, times and
// delivery and read state.
class IMessage : public virtual ISmartObject, public virtual IIndexedObject
{
public:
    enum MessageFlag
    {
        Incoming = 0x001,
        // Sent by one of the user's protocol accounts.
        Outgoing = 0x002,
        // Belongs to the history.
        Archived = 0x004,
        DeliveredImmediately = 0x010,
        DeliveredLater = 0x020,
        SendFailed = 0x040,
        Undelivered = 0x080,
        // Send for immediate delivery only.
        Immediately = 0x100,
        // Send only through the addressed protocol contact.
        Direct = 0x200,
        Readed = 0x400,
    };
    Q_DECLARE_FLAGS(MessageFlags, MessageFlag)

    virtual Ptr<IConversation> conversation() = 0;
    virtual Ptr<IConversation const> conversation() const = 0;
    virtual Ptr<ITalker> from() = 0;
    virtual Ptr<ITalker const> from() const = 0;
    virtual Ptr<ITalker> to() = 0;
    virtual Ptr<ITalker const> to() const = 0;
    // The kind of message.
    virtual QString type() const = 0;
    virtual QString text() const = 0;
    // The text in the internal rich-text format.
    virtual QString formattedtext() const = 0;
    virtual QDateTime createdDate() const = 0;
    // Null until a delivery is recorded.
    virtual QDateTime deliveredDate() const = 0;
    virtual bool isIncoming() const = 0;
    virtual bool isOutgoing() const = 0;
    virtual bool isArchived() const = 0;
    virtual int size() const = 0;
    virtual MessageFlags messageFlags() const = 0;
    virtual bool delivered(bool a_immediately) const = 0;
    // The text as the MIME type, in the character set.
    virtual QByteArray toMimeType(QString const& a_mimeType, QByteArray const& a_charset) = 0;
    virtual bool isReaded() const = 0;
    virtual void setReaded() = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(IMessage::MessageFlags)

// The name a message stands under in Qt signal and slot signatures.
using MessagePtr = Ptr<IMessage>;
Q_DECLARE_METATYPE(MessagePtr)
