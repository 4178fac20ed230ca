/*
 * Declares what can be read from and done to a contact: its groups, the protocol contacts beneath
 * it, its conversation, authorisation and typing state. Group changes and merging return a defer
 * object, so the call's return alone does not tell that the change is complete. Groups and
 * protocol contacts are read through iterators, with a const overload yielding an IConstIterator.
 */
#pragma once

#include <weftline/defer/defer_base.h>
#include <weftline/reference/iterator.h>
#include <weftline/reference/ptr.h>
#include <zyl/kernel/izyltalker.h>

#include <QMetaType>
#include <QString>

class IContact;
class IConversation;
class IZylAccount;
class IZylContactGroup;

// A contact of the Zyl account: one person over protocol contacts.
class IZylContact : public virtual IZylTalker
{
public:
    virtual Ptr<IZylAccount> zylAccount() = 0;
    virtual Ptr<IIterator<IZylContactGroup>> groups() = 0;
    virtual Ptr<IConstIterator<IZylContactGroup>> groups() const = 0;
    virtual Ptr<defer::defer_base> addToGroup(Ptr<IZylContactGroup> const& a_group) = 0;
    virtual Ptr<defer::defer_base> removeFromGroup(Ptr<IZylContactGroup> const& a_group) = 0;
    // Names the source group as well as the target, since groups() can yield several groups for
    // one contact.
    virtual Ptr<defer::defer_base> move(Ptr<IZylContactGroup> const& a_from, Ptr<IZylContactGroup> const& a_to) = 0;
    virtual Ptr<defer::defer_base> merge(Ptr<IZylContact> const& a_other, Ptr<IZylContactGroup> const& a_group) = 0;
    virtual int fileTransferRequest(int a_request) = 0;
    virtual void replyFileTransferRequest(int a_request, int a_answer) = 0;
    virtual Ptr<IIterator<IContact>> contactsIterator() = 0;
    virtual Ptr<IConstIterator<IContact>> contactsIterator() const = 0;
    virtual Ptr<IConversation> defaultConversation() = 0;
    virtual void setDefaultConversation(Ptr<IConversation> const& a_conversation) = 0;
    virtual void sendAuthorizationRequest(QString const& a_text) = 0;
    virtual bool isAuthorized() = 0;
    virtual void requestXStatus() const = 0;
    virtual void setTypeNotification(bool a_typing) = 0;
    virtual void allMessagesReaded() = 0;
    virtual bool isTyping() = 0;
    virtual void setAvatar(QString const& a_path) = 0;
};

// The name the Zyl contact stands under in Qt signal and slot signatures.
using ZylContactPtr = Ptr<IZylContact>;
// Lets a QVariant hold the pointer; a queued connection made by signature strings also needs
// qRegisterMetaType() at run time.
Q_DECLARE_METATYPE(ZylContactPtr)
