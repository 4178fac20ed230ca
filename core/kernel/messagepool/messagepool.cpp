/*
 * Holds the message and conversation factories and takes each new message through its stages.
 * Requests first pass a limit per sender, then join the other messages: archived ones stop there,
 * the rest go through the filters, get a conversation, are announced and, if undelivered, are
 * processed further. Imported records skip all of this and are only announced. init has to run
 * before the factories are used.
 */
#include "messagepool.h"

#include "contact.h"
#include "conversation.h"
#include "factory/conversationfactory.h"
#include "factory/messagefactory.h"
#include "message.h"
#include "request.h"
#include "zylcontact.h"
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/protocol/iconnectionrequest.h>

#include <algorithm>
#include <utility>

namespace NKernel {

namespace {

// Requests one sender may offer in a window: a person asks once, or sends a
// few files; a peer flooding the user waits.
constexpr int kRequestsPerSender = 5;
// One minute: a sender's sixth request within a window is not admitted.
constexpr std::chrono::milliseconds kRequestWindow { 60000 };

// The protocol contact a message counts for: the sender of an incoming
// message, the recipient of any other.
Ptr<CContact> getContact(Ptr<CMessage> const& a_message)
{
    // The talker on the other side must be a protocol contact, or the cast fails.
    return check_cast<CContact>(a_message->isIncoming() ? a_message->from() : a_message->to());
}

} // namespace

CMessagePool::CMessagePool(Ptr<IZylCore> const& a_core)
    : CSmartObjectEx<IZylCore>(a_core)
    , m_requestLimit(kRequestsPerSender, kRequestWindow)
{
}

CMessagePool::~CMessagePool() = default;

void CMessagePool::init()
{
    // Both factories are given this same pool. Until init has run, the factory getters have
    // nothing to return.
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

void CMessagePool::addTalkerToConversation(Ptr<IConversation> const& a_conversation, Ptr<ITalker> const&)
{
    // The signal carries only the conversation, not the talker that was added.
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

std::vector<Ptr<IZylMessageFilter>> CMessagePool::incomingFiltersInOrder() const
{
    // Lowest priority first; among equal ones the one registered last.
    std::vector<std::pair<int, Ptr<IZylMessageFilter>>> ranked;
    // The snapshot holds Ptrs, so the filters stay alive while they are ranked and used, even if
    // the list changes meanwhile.
    std::vector<Ptr<IZylMessageFilter>> const filters = m_incomingFilters.snapshot();
    // Walking backwards puts later registrations first, and the stable sort keeps that order among
    // equals. A with priority 5, B with 1 and C with 5, registered in this order, come out as B,
    // C, A.
    for (auto it = filters.rbegin(); it != filters.rend(); ++it)
        ranked.emplace_back((*it)->priority(), *it);
    std::stable_sort(ranked.begin(), ranked.end(),
        [](auto const& a_left, auto const& a_right) { return a_left.first < a_right.first; });
    std::vector<Ptr<IZylMessageFilter>> ordered;
    ordered.reserve(ranked.size());
    for (auto& entry : ranked)
        ordered.push_back(std::move(entry.second));
    return ordered;
}

void CMessagePool::onMessageCreated(Ptr<CMessage> const& a_message)
{
    Ptr<CMessage> const& message = a_message;
    ZYL_ASSERT(message);
    // Made for the history's view, or stored there already: such a message
    // is neither announced again nor sent.
    if (message->messageFlags() & IMessage::Archived)
        return;
    onCreateCommon(message);
}

void CMessagePool::onRequestCreated(Ptr<CRequest> const& a_request)
{
    // The protocol side may be null; the request then counts as neither own nor a file offer, but
    // still falls under the limit.
    IConnectionRequest const* const protocolSide = a_request->request();
    bool const own = protocolSide && protocolSide->type() == IConnectionRequest::OutgoingFiles;
    bool const fileOffer = protocolSide && protocolSide->type() == IConnectionRequest::IncomingFiles;
    Ptr<ITalker> const sender = a_request->from();
    // The user's own file transfers and requests without a sender are let through before admit is
    // called, so they use up no allowance. A request over the limit ends here: no filter sees it,
    // it gets no conversation and it is not announced.
    if (!own && sender && !m_requestLimit.admit(sender->id())) {
        LOG_DEBUG << L"Too many requests from " << sender->id().toStdWString()
                  << (fileOffer ? L"; this offer is refused" : L"; this one is ignored");
        // The sender of a file offer waits for an answer until he is told.
        if (fileOffer)
            a_request->reject(QString());
        else
            a_request->ignore();
        return;
    }
    onMessageCreated(a_request);
}

void CMessagePool::onCreateCommon(Ptr<CMessage> const& a_message)
{
    // Incoming filters run by priority, outgoing ones in the order of their list. Both are copies,
    // so a filter may change the registered list during the loop.
    std::vector<Ptr<IZylMessageFilter>> const filters
        = a_message->isIncoming() ? incomingFiltersInOrder() : m_outgoingFilters.snapshot();
    int checked = 0;
    for (Ptr<IZylMessageFilter> const& filter : filters) {
        LOG_TRACE << L"Проверим фильтр " << ++checked;
        // The first rejection ends the work before the contact or a conversation is touched, and
        // the message is neither announced nor processed.
        if (filter->reject(a_message))
            return;
    }

    Ptr<CContact> const contact = getContact(a_message);
    contact->addToIncoming();
    // The Zyl contact is needed from here on, as it holds the default conversation and the default
    // talker.
    ZYL_ASSERT(contact->_zylContact());
    Ptr<CZylContact> const zylContact = contact->_zylContact();
    // A message that already has a conversation keeps it. Otherwise the default one is used; if
    // there is none, one is made with this contact as its talker and stored, so that the next
    // message finds it.
    if (!a_message->_conversation()) {
        Ptr<CConversation> conversation = zylContact->_defaultConversation();
        if (!conversation) {
            conversation = check_cast<CConversation>(conversationFactory()->create({ Ptr<ITalker>(contact) }));
            zylContact->setDefaultConversation(conversation);
        }
        a_message->setConversation(conversation);
    }
    setNewMessage(a_message);
    // Announced only after the conversation is set and setNewMessage has run, so listeners can
    // already ask the message for its conversation.
    emit messageCreated(a_message);
    // The contact of the latest message, incoming or outgoing, becomes the default talker.
    zylContact->_setDefaultTalker(contact);
    // Either kind of delivery counts, so a message delivered later is not processed again.
    if (!a_message->delivered(false))
        processMessages(a_message);
}

void CMessagePool::onCreatedImport(zyl::Message const& a_record)
{
    // A record without an object is still announced; only one whose object is archived already is
    // skipped.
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

// Neither ending a conversation nor the clean-up below changes the pool's state.
void CMessagePool::endConversation(Ptr<IConversation> const&) { }

void CMessagePool::cleanUp() { }

} // namespace NKernel
