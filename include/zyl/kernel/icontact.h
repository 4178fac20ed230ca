#pragma once

#include <weftline/defer/defer_base.h>
#include <weftline/reference/iterator.h>
#include <weftline/reference/ptr.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/italker.h>

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class IMessage;
class IZylContact;
class IZylContactGroup;
class QIcon;

// A contact of one protocol account.
class IContact : public virtual ITalker
{
public:
    virtual bool isInProtocolContactList() const = 0;
    virtual Ptr<defer::defer_base> addToGroup(Ptr<IZylContactGroup> const& a_group) = 0;
    virtual Ptr<defer::defer_base> removeFromGroup(Ptr<IZylContactGroup> const& a_group) = 0;
    virtual Ptr<defer::defer_base> move(Ptr<IZylContactGroup> const& a_from, Ptr<IZylContactGroup> const& a_to) = 0;
    virtual bool isTemplate() const = 0;
    virtual Ptr<defer::defer_base> sendAuthorizationRequest(QString const& a_text) = 0;
    virtual bool isAuthorized() = 0;
    // Null when the contact belongs to no account.
    virtual Ptr<IAccount> account() = 0;
    virtual Ptr<IAccount> account() const = 0;
    // Null when the contact is merged into no Zyl contact.
    virtual Ptr<IZylContact> zylContact() = 0;
    virtual Ptr<IZylContact> zylContact() const = 0;
    // Over a copy of the contact's groups taken at the call.
    virtual Ptr<IIterator<IZylContactGroup>> groups() = 0;
    virtual Ptr<IConstIterator<IZylContactGroup>> groups() const = 0;
    // On success the value is the new Zyl contact.
    virtual Ptr<defer::defer_base> detach() = 0;
    // Owned by the protocol; null when there is none.
    virtual QIcon* protocolIcon() = 0;
    virtual void setPreloadGroup(QList<Ptr<IZylContactGroup>> const& a_groups) = 0;
    virtual void autorize(bool a_granted) = 0;
    virtual Ptr<defer::defer_base> sendMessage(Ptr<IMessage> const& a_message) = 0;
    virtual void requestInfo() = 0;
    virtual void allMessagesReaded() = 0;
    virtual bool isTyping() = 0;
    // True when the request was handed on.
    virtual bool sendFiles(QStringList const& a_files) = 0;
};

// The name the contact stands under in Qt signal and slot signatures.
using ContactPtr = Ptr<IContact>;
Q_DECLARE_METATYPE(ContactPtr)
