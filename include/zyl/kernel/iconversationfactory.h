#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/izylclassfactory.h>

#include <QSet>

class IConversation;
class ITalker;

namespace zyl {
struct Conversation;
}

// Makes the kernel's conversations.
class IConversationFactory : public virtual IZylClassFactory
{
public:
    ~IConversationFactory() override = default;

    // A conversation among the talkers, begun now.
    virtual Ptr<IConversation> create(QSet<Ptr<ITalker>> const& a_talkers) = 0;
    // A conversation rebuilt from a record, announced through the pool.
    virtual Ptr<IConversation> createImport(zyl::Conversation const& a_record) = 0;
};
