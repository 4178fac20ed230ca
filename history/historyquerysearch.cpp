/*
 * Runs a query with a pattern, which asks the service and not the local history. The answer holds
 * bare server ids: each conversation id comes with a list of message ids. A conversation is
 * obtained and announced first, then its messages, with the same counters, error steps and stop
 * checks as the listing.
 */
#include "historyquery.h"

#include "history.h"

#include <weftline/logger/log.h>
#include <weftline/sequence/chain.h>
#include <zyl/db_backend/recordlog.h>

namespace NHistory {

void CHistoryQuery::processPattern()
{
    LOG_INFO << L"Begin search process";
    checkContinue();
    QSet<Buddy> const talkers = m_talkers;
    QString const pattern = m_pattern;
    Ptr<CHistoryQuery> const query = self();
    sequence::new_started()
        .dtry_([query, talkers, pattern] { return query->history()->_searchInServer(talkers, pattern); })
        .catch_([query](sequence::exception const& a_error) {
            query->searchError(a_error);
            return CHistory::SearchResult();
        })
        .try_([query](CHistory::SearchResult const& a_result) { query->receiveServerSearchResult(a_result); });
}

// Suppose the result is conversation 7 with messages 70 and 71, and conversation 9 with message
// 90. The requested conversations rise by 2 at once, the messages later, when their conversation
// has been obtained. If 9 fails, message 90 is not asked for and the requested messages rise by 2,
// not 3.
void CHistoryQuery::receiveServerSearchResult(QList<QPair<quint64, QList<quint64>>> const& a_result)
{
    LOG_TRACE << L"receive server search result (conversaiton number " << a_result.size() << L" )";
    m_requestedConversations += a_result.size();
    printStatus();
    checkContinue();
    Ptr<CHistoryQuery> const query = self();
    for (QPair<quint64, QList<quint64>> const& hit : a_result) {
        // The search gives no more than the server id, so the other fields keep their defaults.
        zyl::Conversation record;
        record.serverId = hit.first;
        // Copied for the last step, which may run after a_result is gone.
        QList<quint64> const ids = hit.second;
        sequence::var<Ptr<IConversation>> live;
        sequence::new_started()
            .dtry_([query, record] { return query->history()->_conversation(record, false); })
            .catch_([query, record](sequence::exception const& a_error) {
                query->creteConversationError(a_error, false, record);
                return Ptr<IConversation>();
            })
            .try_(sequence::save_to(live))
            .try_([query, live] { query->receiveConversation(live); })
            .try_([query, live, ids] { query->receiveServerSearchResult2(live, ids); });
    }
}

void CHistoryQuery::receiveServerSearchResult2(Ptr<IConversation> const& a_conversation, QList<quint64> const& a_ids)
{
    // Made from the live conversation, not from the id-only record used to find it, and put into
    // each message record below so that a message is looked up together with its conversation.
    zyl::Conversation const conversationRecord(a_conversation);
    LOG_TRACE << L"receive search result (" << a_ids.size() << L" messages) for conversation "
              << db::logForm(conversationRecord);
    m_requestedMessages += a_ids.size();
    printStatus();
    checkContinue();
    Ptr<CHistoryQuery> const query = self();
    for (quint64 const id : a_ids) {
        zyl::Message record;
        record.serverId = id;
        record.conversation = conversationRecord;
        sequence::new_started()
            .dtry_([query, record] { return query->history()->_message(record, false); })
            .catch_([query, record](sequence::exception const& a_error) {
                query->creteMessageError(a_error, false, record);
                return Ptr<IMessage>();
            })
            .try_([query](Ptr<IMessage> const& a_message) { query->receiveMessages(a_message); });
    }
}

} // namespace NHistory
