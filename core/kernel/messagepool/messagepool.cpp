#include "messagepool.h"

#include "factory/conversationfactory.h"
#include "factory/messagefactory.h"
#include "notbuilt.h"

namespace NKernel {

CMessagePool::CMessagePool(Ptr<IZylCore> const& a_core)
    : CSmartObjectEx<IZylCore>(a_core)
{
}

CMessagePool::~CMessagePool() = default;

void CMessagePool::init()
{
    Ptr<IMessagePool> const self(this);
    m_messageFactory = _new_ptr(new CMessageFactory(self));
    m_conversationFactory = _new_ptr(new CConversationFactory(self));
}

Ptr<IConversationFactory> CMessagePool::conversationFactory()
{
    return m_conversationFactory;
}

Ptr<IMessageFactory> CMessagePool::messageFactory()
{
    return m_messageFactory;
}

Ptr<CMessageFactory> CMessagePool::_messageFactory()
{
    return m_messageFactory;
}

void CMessagePool::onSent(MessagePtr const&)
{
    ZYL_NOT_BUILT();
}

void CMessagePool::onSentFailed(MessagePtr const&)
{
    ZYL_NOT_BUILT();
}

void CMessagePool::addTalkerToConversation(Ptr<IConversation> const& a_conversation, Ptr<ITalker> const&)
{
    emit conversationTalkersChanged(a_conversation);
}

void CMessagePool::addIncomingFilter(Ptr<IZylMessageFilter> const& a_filter)
{
    m_incomingFilters.append(a_filter);
}

void CMessagePool::addOutgoingFilter(Ptr<IZylMessageFilter> const& a_filter)
{
    m_outgoingFilters.append(a_filter);
}

// Archived messages are not filtered.
void CMessagePool::addArchiveFilter(Ptr<IZylMessageFilter> const&) { }

weak_list<IZylMessageFilter> const& CMessagePool::incomingFilters() const
{
    return m_incomingFilters;
}

weak_list<IZylMessageFilter> const& CMessagePool::outgoingFilters() const
{
    return m_outgoingFilters;
}

void CMessagePool::onMessageCreated(Ptr<CMessage> const&)
{
    ZYL_NOT_BUILT();
}

void CMessagePool::onRequestCreated(Ptr<CRequest> const&)
{
    ZYL_NOT_BUILT();
}

void CMessagePool::onCreatedImport(zyl::Message const& a_record)
{
    if (a_record.object && a_record.object->isArchived())
        return;
    emit messageImported(a_record);
}

void CMessagePool::onCreatedImport(zyl::Conversation const& a_record)
{
    if (a_record.object && a_record.object->isArchived())
        return;
    emit conversationImported(a_record);
}

void CMessagePool::onMessageExchange(QString const&, MessagePtr const&)
{
    ZYL_NOT_BUILT();
}

void CMessagePool::onMessageReaded(Ptr<CMessage> const&)
{
    ZYL_NOT_BUILT();
}

void CMessagePool::onAllContactMessageReaded(Ptr<CContact> const&) const
{
    ZYL_NOT_BUILT();
}

void CMessagePool::endConversation(Ptr<IConversation> const&) { }

void CMessagePool::cleanUp() { }

} // namespace NKernel
