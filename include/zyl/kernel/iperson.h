#pragma once

#include <weftline/serialize/node.h>
#include <zyl/kernel/icontactlistitem.h>
#include <zyl/protocol/protocolrecords.h>

#include <QPair>
#include <QString>
#include <QStringList>

// A phone number or an address of a person's card: its kind and its text.
using PersonCardPair = QPair<QString, QString>;

// The card of a person as the contact list and the plug-ins read it.
class IPerson : public virtual IContactListItem
{
public:
    virtual QString firstName() const = 0;
    virtual QString secondName() const = 0;
    virtual QString middleName() const = 0;
    virtual QString nickName() const = 0;
    virtual int sex() const = 0;
    virtual QString email() const = 0;
    virtual QStringList emails() const = 0;
    virtual PersonCardPair phoneNumber() const = 0;
    virtual PersonCardPair address() const = 0;
    virtual QString avatar() const = 0;
    virtual ContactStatus status() const = 0;
    virtual int statusIcon() const = 0;
    virtual QString statusTextHeader() const = 0;
    virtual QString statusText() const = 0;
    // Writes the card as a vCard node tree; true when the node changed.
    virtual bool saveVCard(NSerialize::CNodePtr const& a_node) const = 0;
    virtual void loadVCard(NSerialize::CNodePtr const& a_node) = 0;
    virtual QString pureCaption() const = 0;
    virtual void setPureCaption(QString const& a_caption) = 0;
    virtual bool hasNewMessages() const = 0;
};
