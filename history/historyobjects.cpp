/*
 * Turns stored or fetched records into live conversations and messages. A request is met by the
 * first source that can serve it: the live object in the record, the cache, the record itself if
 * filled, the local store, and last the service unless the caller asked for local only. What is
 * read ends in createConversation or createMessage, which consult the cache again, make the object
 * if needed and hand it to the store. A message needs a live conversation, so that is obtained
 * first.
 */
#include "history.h"

#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/db_backend/recordlog.h>
#include <zyl/kernel/iconversationfactory.h>
#include <zyl/kernel/imessagefactory.h>
#include <zyl/kernel/imessagepool.h>

#include <stdexcept>

namespace NHistory {

namespace {

// What the fetched record lacks comes from the one asked for.
template <class Record> void completeIds(Record& a_fetched, Record const& a_requested)
{
    // An id of 0 means unknown, and an id the fetched record has wins. Asked for with local 7 and
    // server 0, a record fetched with local 0 and server 90 ends with 7 and 90.
    if (a_fetched.localId == 0)
        a_fetched.localId = a_requested.localId;
    if (a_fetched.serverId == 0)
        a_fetched.serverId = a_requested.serverId;
}

zyl::Conversation completed(zyl::Conversation a_fetched, zyl::Conversation const& a_requested)
{
    completeIds(a_fetched, a_requested);
    return a_fetched;
}

zyl::Message completed(zyl::Message a_fetched, zyl::Message const& a_requested)
{
    completeIds(a_fetched, a_requested);
    // The requested conversation replaces the unfilled one whole, ids included. It may be unfilled
    // itself; _conversationForMsg then looks it up.
    if (!a_fetched.conversation.fill)
        a_fetched.conversation = a_requested.conversation;
    return a_fetched;
}

} // namespace

Ptr<IConversation> CHistory::createConversation(zyl::Conversation const& a_conversation)
{
    LOG_TRACE << L"create " << db::logForm(a_conversation);
    // The exception is thrown as a pointer, so a handler for std::logic_error by reference does
    // not catch it.
    if (!a_conversation.fill)
        throw new std::logic_error("conversation not filled");
    Ptr<IConversation> live;
    {
        // Search, creation and caching share one lock; otherwise two callers could both miss and
        // make two live objects for one conversation.
        Locker lock(m_worker);
        live = m_worker->searchConversationInCache(a_conversation.localId, a_conversation.serverId);
        if (!live)
            live = pool()->conversationFactory()->createImport(a_conversation);
        // Called for a found object too: it may have been found by one id while this record brings
        // the other.
        m_worker->cacheConversation(live, a_conversation.localId, a_conversation.serverId);
    }
    // Runs outside the lock and queues an insert if the conversation has no local id yet. The
    // result is not awaited, and a refused insert does not keep the live object from the caller.
    conversationLocalId(zyl::Conversation(live));
    return live;
}

Ptr<IMessage> CHistory::createMessage(zyl::Message const& a_message, Ptr<IConversation> const& a_conversation)
{
    if (!a_message.fill)
        throw new std::logic_error("message not filled");
    zyl::Message record = a_message;
    // The conversation passed in serves only a record that has no live one of its own.
    if (!record.conversation.object)
        record.conversation = zyl::Conversation(a_conversation);
    ZYL_ASSERT(record.conversation.object);
    Ptr<IMessage> live;
    {
        Locker lock(m_worker);
        live = m_worker->searchMessageInCache(record.localId, record.serverId);
        if (!live)
            live = pool()->messageFactory()->createImport(record);
        m_worker->cacheMessage(live, record.localId, record.serverId);
    }
    ZYL_ASSERT(live->conversation());
    // Stored after its conversation, which a message known only to the
    // service may still be waiting for.
    trackRecording(messageLocalId(zyl::Message(live)));
    return live;
}

sequence::deferred_result<Ptr<IConversation>> CHistory::_conversation(
    zyl::Conversation const& a_conversation, bool a_localOnly)
{
    LOG_TRACE << L"create " << db::logForm(a_conversation);
    // A live object still goes through createConversation, so that it gets cached and stored.
    if (a_conversation.object)
        return sequence::makeResult(createConversation(a_conversation));
    {
        Locker lock(m_worker);
        if (Ptr<IConversation> const found
            = m_worker->searchConversationInCache(a_conversation.localId, a_conversation.serverId)) {
            m_worker->cacheConversation(found, a_conversation.localId, a_conversation.serverId);
            return sequence::makeResult(found);
        }
    }
    if (a_conversation.fill)
        return sequence::makeResult(createConversation(a_conversation));
    Ptr<CHistory> const self = _this_ptr(this);
    // The local read is requested here, while the chain is being built; the steps below are
    // attached to its outcome.
    auto read
        = sequence::new_started().dtry_(m_worker->getConversation(a_conversation.localId, a_conversation.serverId));
    quint64 const serverId = a_conversation.serverId;
    // Without a server id there is nothing to ask the service for, so the local error then stands,
    // as it does for a local-only request.
    if (!a_localOnly && serverId != 0) {
        read = read.dcatch_([self, serverId](sequence::exception const& a_error) {
            return self->getConversationFromServerOnError(a_error, serverId);
        });
    }
    // The ids are completed before the object is created, because creation searches and fills the
    // cache by both.
    return read
        .try_([a_conversation](zyl::Conversation const& a_fetched) { return completed(a_fetched, a_conversation); })
        .try_([self](zyl::Conversation const& a_record) { return self->createConversation(a_record); });
}

sequence::deferred_result<Ptr<IConversation>> CHistory::_conversationForMsg(
    zyl::Message const& a_message, bool a_localOnly)
{
    return _conversation(a_message.conversation, a_localOnly);
}

sequence::deferred_result<Ptr<IMessage>> CHistory::_message(zyl::Message const& a_message, bool a_localOnly)
{
    // Returned as it is, neither cached nor stored here, unlike a live object in _conversation.
    if (a_message.object)
        return sequence::makeResult(a_message.object);
    {
        Locker lock(m_worker);
        if (Ptr<IMessage> const found = m_worker->searchMessageInCache(a_message.localId, a_message.serverId)) {
            m_worker->cacheMessage(found, a_message.localId, a_message.serverId);
            return sequence::makeResult(found);
        }
    }
    Ptr<CHistory> const self = _this_ptr(this);
    if (a_message.fill && a_message.conversation.object)
        return sequence::makeResult(createMessage(a_message, a_message.conversation.object));
    // The content is there but its conversation is not live, so that is resolved first and the
    // message created in the next step.
    if (a_message.fill) {
        return sequence::node<void, Ptr<IConversation>>(_conversation(a_message.conversation, a_localOnly))
            .try_(
                [self, a_message](Ptr<IConversation> const& a_live) { return self->createMessage(a_message, a_live); });
    }
    // Carries the message past the conversation step, whose result takes its place in the chain;
    // the last step needs both.
    sequence::var<zyl::Message> saved;
    auto read = sequence::new_started().dtry_(m_worker->getMessage(a_message.localId, a_message.serverId));
    quint64 const serverId = a_message.serverId;
    if (!a_localOnly && serverId != 0) {
        read = read.dcatch_([self, serverId](sequence::exception const& a_error) {
            return self->getMessageFromServerOnError(a_error, serverId);
        });
    }
    return read.try_([a_message](zyl::Message const& a_fetched) { return completed(a_fetched, a_message); })
        .try_(sequence::save_to(saved))
        .dtry_([self, saved, a_localOnly] { return self->_conversationForMsg(saved, a_localOnly); })
        .try_([self, saved](Ptr<IConversation> const& a_live) { return self->createMessage(saved, a_live); });
}

} // namespace NHistory
