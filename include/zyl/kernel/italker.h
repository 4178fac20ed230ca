#pragma once

#include <weftline/serialize/node.h>
#include <zyl/kernel/imutableperson.h>
#include <zyl/protocol/protocolrecords.h>

#include <QString>

// One side of a conversation: a protocol contact or one of the user's
// protocol accounts.
class ITalker : public virtual IMutablePerson
{
public:
    virtual QString uin() const = 0;
    virtual QString resourceName() const = 0;
    virtual Protocol protoId() const = 0;
    virtual Network network() const = 0;
    virtual QString protocolName() const = 0;
    virtual double activity() const = 0;
    virtual int messageCount() const = 0;
    virtual Buddy buddy() const = 0;
    // Writes the talker's protocol card; true when the node changed.
    virtual bool savePCard(NSerialize::CNodePtr const& a_node) const = 0;
    virtual void loadPCard(NSerialize::CNodePtr const& a_node) = 0;
};
