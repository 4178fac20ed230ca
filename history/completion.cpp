/*
 * Joins new requests to those that wait and completes the requests of a finished batch. Reads
 * enter the incoming set through joinRead, which lets equal ones share a single answer, and the
 * searchAdding and updateAdding methods look into that set's waiting inserts. After a batch, the
 * Completed methods go through the processed set: they bring the caches up to date, resolve each
 * request by its position and clear the list. An object stored by the batch may have been queued
 * again meanwhile, so its new id is passed on to the incoming set.
 */
#include "localhistorythread.h"
#include "requestanswers.h"

#include <weftline/logger/log.h>
#include <weftline/sequence/logic_error.h>

#include <stdexcept>

namespace NHistory {

char const kBackEndErrorText[] = "error in back end";
QString const kStoppedText = QStringLiteral("worker stopped");

// An ILogicError is asked for its own text first, as info() already gives a QString; what() of
// other errors is read as UTF-8. An empty error gives an empty string.
QString errorText(sequence::exception const& a_error)
{
    std::exception const* error = a_error.get();
    if (!error)
        return QString();
    if (auto const* logic = dynamic_cast<ILogicError const*>(error))
        return logic->info();
    return QString::fromUtf8(error->what());
}

sequence::exception backEndError()
{
    return sequence::exception(new std::logic_error(kBackEndErrorText));
}

sequence::exception stoppedError()
{
    return sequence::exception(new LocalHistoryStoppedError(kStoppedText));
}

namespace {

// The requested id is set and equals the waiting one.
bool checkIndex(quint64 a_requested, quint64 a_waiting)
{
    // The test for 0 keeps unset ids from matching: reads for 5, 0 and 7, 0 share the server id 0
    // but are different requests.
    return a_requested != 0 && a_requested == a_waiting;
}

template <class Argument, class Result>
QPair<bool, sequence::deferred_result<Result>> searchAdding(
    CLocalHistoryThread::Requests<Argument, Result> const& a_requests, void const* a_object)
{
    // Compares the object's address, not its ids, because an object that waits for its first
    // insert may have none yet. The result of the waiting insert is handed back, so a caller can
    // wait for that one.
    for (auto const& request : a_requests) {
        if (request.first.object.get() == a_object)
            return { true, request.second };
    }
    // The result is a mere placeholder here; check the flag before using it.
    return { false, sequence::deferred_result<Result>() };
}

template <class Record>
void updateAdding(CLocalHistoryThread::Requests<Record, quint64>& a_requests, Record const& a_record)
{
    for (auto& request : a_requests) {
        // Replaces the whole record but not the request's controller, so those who wait for the
        // insert are answered with the newer content stored.
        if (request.first.object == a_record.object)
            request.first = a_record;
    }
}

// A read for ids that a waiting read asks for shares its answer; one that
// names both ids gives them to the waiting read.
template <class Record>
sequence::deferred_result<Record> joinRead(
    CLocalHistoryThread::Requests<CLocalHistoryThread::Ids, Record>& a_requests, CLocalHistoryThread::Ids const& a_ids)
{
    // One matching id is enough, and the first match wins. With 5, 0 waiting, a read for 5, 9
    // joins it and the waiting read becomes 5, 9.
    for (auto& request : a_requests) {
        if (checkIndex(a_ids.first, request.first.first) || checkIndex(a_ids.second, request.first.second)) {
            // A read that names only one id must not overwrite the pair, or it could erase an id
            // the waiting read already has.
            if (a_ids.first != 0 && a_ids.second != 0)
                request.first = a_ids;
            return request.second;
        }
    }
    sequence::deferred_result_controller<Record> controller;
    // The queued request and the caller's result come from the same controller, so completing the
    // first answers the second.
    a_requests.append({ a_ids, controller });
    return controller;
}

// The running batch stored the object: an insert of it queued meanwhile
// updates that row instead of adding a second one.
template <class Record>
void giveIdToWaiting(CLocalHistoryThread::Requests<Record, quint64>& a_incoming, Record const& a_stored, quint64 a_id)
{
    for (auto& request : a_incoming) {
        // A record that already names its row keeps that id.
        if (request.first.object == a_stored.object && request.first.localId == 0)
            request.first.localId = a_id;
    }
}

} // namespace

QPair<bool, sequence::deferred_result<quint64>> CLocalHistoryThread::searchAddingConversation(
    Ptr<IConversation> const& a_conversation)
{
    // Looks at the incoming set only: inserts of the running batch are already being stored, and a
    // change to them would come too late.
    return searchAdding(incomingConversations().insertRequests, a_conversation.get());
}

QPair<bool, sequence::deferred_result<quint64>> CLocalHistoryThread::searchAddingMessag(Ptr<IMessage> const& a_msg)
{
    return searchAdding(incomingMessages().insertRequests, a_msg.get());
}

void CLocalHistoryThread::updateAddingConversation(zyl::Conversation const& a_conversation)
{
    updateAdding(incomingConversations().insertRequests, a_conversation);
}

void CLocalHistoryThread::updateAddingMessage(zyl::Message const& a_msg)
{
    updateAdding(incomingMessages().insertRequests, a_msg);
}

sequence::deferred_result<zyl::Conversation> CLocalHistoryThread::_getConversation(
    quint64 a_localId, quint64 a_serverId)
{
    LOG_DEBUG << L"[command] " << L"get conversation lid: " << a_localId << L", sid: " << a_serverId;
    // Taken before the check for closing and held while the read is queued, so nobody else holding
    // this lock can act between the two.
    Locker lock(_this_ptr<ISharedObject>(this));
    // After closing, the caller gets the error at once instead of a request left waiting in the
    // list.
    if (closed())
        return sequence::makeException<zyl::Conversation>(stoppedError());
    return joinRead(incomingConversations().getRequests, { a_localId, a_serverId });
}

sequence::deferred_result<zyl::Message> CLocalHistoryThread::_getMessage(quint64 a_localId, quint64 a_serverId)
{
    LOG_DEBUG << L"[command] " << L"get message: lid " << a_localId << L" sid: " << a_serverId;
    Locker lock(_this_ptr<ISharedObject>(this));
    if (closed())
        return sequence::makeException<zyl::Message>(stoppedError());
    return joinRead(incomingMessages().getRequests, { a_localId, a_serverId });
}

// An id of 0 is an insert that failed after the batch's rollback.
template <class Record, class T>
void CLocalHistoryThread::insertsCompleted(Requests<Record, quint64>& a_requests, Requests<Record, quint64>& a_incoming,
    QList<quint64> const& a_ids, IObjectCache<T>* a_cache)
{
    // Indexes a_requests by positions of a_ids, so the sizes must be equal; both callers check
    // this first.
    for (int i = 0; i < a_ids.size(); ++i) {
        auto const& request = a_requests[i];
        quint64 const id = a_ids[i];
        if (id == 0) {
            // A failed insert is neither cached nor passed on to the incoming set, so a queued
            // insert of the same object keeps local id 0.
            request.second.toException(backEndError());
            continue;
        }
        Ptr<T> const object = request.first.object;
        // An object that already has a local index keeps it, as when the insert updated an
        // existing row.
        if (object && a_cache->index(object, LocalIndex) == 0)
            a_cache->cache(object, { LocalIndex, id });
        if (object)
            giveIdToWaiting(a_incoming, request.first, id);
        // Comes after the cache and the waiting inserts are updated, so whoever reacts to the id
        // finds both in order.
        request.second.toResult(id);
    }
    // Answered requests must go, or a later pass over this set would complete them a second time.
    a_requests.clear();
}

void CLocalHistoryThread::addConversationCompleted(QList<quint64> const& a_ids)
{
    Requests<zyl::Conversation, quint64>& requests = processedConversations().insertRequests;
    // Checked before any request is answered, since a shifted list would give callers the ids of
    // other records.
    if (a_ids.size() != requests.size())
        ZYL_ASSERT_FAIL("query is too small in addConversationCompleted");
    insertsCompleted(requests, incomingConversations().insertRequests, a_ids, m_conversationCache.get());
}

void CLocalHistoryThread::addMessagesCompleted(QList<quint64> const& a_ids)
{
    Requests<zyl::Message, quint64>& requests = processedMessages().insertRequests;
    if (a_ids.size() != requests.size())
        ZYL_ASSERT_FAIL("complete invalide. result and container is different size");
    insertsCompleted(requests, incomingMessages().insertRequests, a_ids, m_messageCache.get());
}

namespace {

sequence::exception syncError()
{
    return sequence::exception(new std::logic_error("sync error"));
}

template <class Done>
void syncCompleted(CLocalHistoryThread::Requests<CLocalHistoryThread::Ids, void>& a_requests,
    QList<bool> const& a_flags, Done a_indexLive)
{
    for (int i = 0; i < a_flags.size(); ++i) {
        auto const& request = a_requests[i];
        // The live object is indexed before the request is answered, so code that runs on the
        // answer can already find it by server id.
        a_indexLive(request.first);
        if (a_flags[i])
            request.second.toResult();
        else
            request.second.toException(syncError());
    }
    a_requests.clear();
}

} // namespace

void CLocalHistoryThread::syncConversationCompleted(QList<bool> const& a_flags)
{
    Requests<Ids, void>& requests = processedConversations().serverIdRequests;
    if (a_flags.size() != requests.size())
        ZYL_ASSERT_FAIL("query is too small in syncConversationCompleted");
    syncCompleted(requests, a_flags, [this](Ids const& a_ids) {
        // For ids 5, 9 the object found under local id 5 is also indexed under server id 9. The 0
        // leaves its local index untouched, and without a live object there is nothing to do.
        if (Ptr<IConversation> const live = searchConversationInCache(a_ids.first, a_ids.second))
            cacheConversation(live, 0, a_ids.second);
    });
}

void CLocalHistoryThread::syncMessagesCompleted(QList<bool> const& a_flags)
{
    Requests<Ids, void>& requests = processedMessages().serverIdRequests;
    if (a_flags.size() != requests.size())
        ZYL_ASSERT_FAIL("query is too small in syncMessagesCompleted");
    syncCompleted(requests, a_flags, [this](Ids const& a_ids) {
        Ptr<IMessage> const live = searchMessageInCache(a_ids.first, a_ids.second);
        // Unlike for conversations, a server id that another live message holds is left with that
        // message.
        if (live && !m_messageCache->object({ ServerIndex, a_ids.second }))
            cacheMessage(live, 0, a_ids.second);
    });
}

} // namespace NHistory
