/*
 * Keeps the live conversation and message objects findable by two ids, the local one of the
 * database row and the server's. Both kinds go through the same two templates, one to index an
 * object and one to look it up, with 0 meaning that an id is not known. The methods here take no
 * lock themselves; answerBatch, for one, holds it around the completions that call them.
 */
#include "localhistorythread.h"

#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>

namespace NHistory {

namespace {

// Only an object without an id of that kind is indexed: each object stands
// at most once in each index.
template <class T>
void cacheObject(IObjectCache<T>* a_cache, Ptr<T> const& a_object, quint64 a_localId, quint64 a_serverId)
{
    // A 0 id skips its index, so a call with local id 0 and server id 9 adds the server index only
    // and leaves the local one alone.
    if (a_localId != 0 && a_cache->index(a_object, LocalIndex) == 0)
        a_cache->cache(a_object, { LocalIndex, a_localId });
    if (a_serverId != 0 && a_cache->index(a_object, ServerIndex) == 0)
        a_cache->cache(a_object, { ServerIndex, a_serverId });
}

// The local id wins over the server id.
template <class T> Ptr<T> searchObject(IObjectCache<T>* a_cache, quint64 a_localId, quint64 a_serverId)
{
    // A local id that finds nothing is no final miss: the search goes on with the server id.
    if (a_localId != 0) {
        if (Ptr<T> const found = a_cache->object({ LocalIndex, a_localId }))
            return found;
    }
    if (a_serverId != 0)
        return a_cache->object({ ServerIndex, a_serverId });
    return Ptr<T>();
}

} // namespace

QList<Ptr<IConversation>> CLocalHistoryThread::getConversationCache() const
{
    return m_conversationCache->allObjects();
}

CLocalHistoryThread::Ids CLocalHistoryThread::conversationIndex(Ptr<IConversation> const& a_conversation) const
{
    // The local id comes first and the server id second, the order that Ids has in the requests
    // too.
    return { m_conversationCache->indexInCache(a_conversation, LocalIndex),
        m_conversationCache->indexInCache(a_conversation, ServerIndex) };
}

void CLocalHistoryThread::cacheConversation(Ptr<IConversation> const& a_conv, quint64 a_localId, quint64 a_serverId)
{
    LOG_TRACE << L"cache conversation lid{" << a_localId << L"}, sid{" << a_serverId << L"}";
    ZYL_ASSERT(a_conv);
    cacheObject(m_conversationCache.get(), a_conv, a_localId, a_serverId);
}

void CLocalHistoryThread::cacheMessage(Ptr<IMessage> const& a_msg, quint64 a_localId, quint64 a_serverId)
{
    ZYL_ASSERT(a_msg);
    cacheObject(m_messageCache.get(), a_msg, a_localId, a_serverId);
}

Ptr<IConversation> CLocalHistoryThread::searchConversationInCache(quint64 a_localId, quint64 a_serverId) const
{
    LOG_TRACE << L"search cached conversation lid{" << a_localId << L"}, sid{" << a_serverId << L"}";
    return searchObject(m_conversationCache.get(), a_localId, a_serverId);
}

Ptr<IMessage> CLocalHistoryThread::searchMessageInCache(quint64 a_localId, quint64 a_serverId) const
{
    return searchObject(m_messageCache.get(), a_localId, a_serverId);
}

} // namespace NHistory
