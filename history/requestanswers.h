#pragma once

#include "localhistorythread.h"

#include <weftline/reference/asserter.h>
#include <weftline/sequence/exception.h>
#include <zyl/historyerrors.h>

#include <QString>
#include <QVariant>

#include <stdexcept>

// Answering the worker's request lists: with the batch's results, or all of
// them with one kind of failure.
namespace NHistory {

extern char const kBackEndErrorText[];
// What a request gets once the worker no longer runs.
extern QString const kStoppedText;

// What an error says: a logic error's info, else its what().
QString errorText(sequence::exception const& a_error);

sequence::exception backEndError();
sequence::exception stoppedError();

// Every read and server-id list of one request set, in the order a failed
// batch answers them.
template <class F>
void forEachReadAndSyncList(CLocalHistoryThread::ConversationQueries& a_conversations,
    CLocalHistoryThread::MessageQueries& a_messages, F a_call)
{
    a_call(a_conversations.getRequests);
    a_call(a_messages.getRequests);
    a_call(a_conversations.fetchRequests);
    a_call(a_conversations.searchRequests);
    a_call(a_conversations.nonSyncedRequests);
    a_call(a_messages.nonSyncedRequests);
    a_call(a_conversations.serverIdRequests);
    a_call(a_messages.serverIdRequests);
}

template <class F>
void forEachList(CLocalHistoryThread::ConversationQueries& a_conversations,
    CLocalHistoryThread::MessageQueries& a_messages, F a_call)
{
    forEachReadAndSyncList(a_conversations, a_messages, a_call);
    a_call(a_conversations.insertRequests);
    a_call(a_messages.insertRequests);
}

// Each request gets an error object of its own.
template <class List, class MakeError> void failAll(List& a_requests, MakeError a_makeError)
{
    for (auto const& request : a_requests)
        request.second.toException(a_makeError());
    a_requests.clear();
}

template <class List> void errorForAll(List& a_requests)
{
    failAll(a_requests, &backEndError);
}

template <class Error> sequence::exception notFound(char const* a_text, CLocalHistoryThread::Ids const& a_ids)
{
    auto* error = new Error(QString::fromLatin1(a_text));
    error->setProperty(QStringLiteral("localId"), QVariant::fromValue<quint64>(a_ids.first));
    error->setProperty(QStringLiteral("serverId"), QVariant::fromValue<quint64>(a_ids.second));
    return sequence::exception(error);
}

// A read that found nothing fails alone, with the ids it asked for.
inline void answer(sequence::deferred_result_controller<zyl::Conversation> const& a_controller,
    CLocalHistoryThread::Ids const& a_ids, zyl::Conversation const& a_record)
{
    if (a_record.fill)
        a_controller.toResult(a_record);
    else
        a_controller.toException(
            notFound<LocalGetConversationError>("get conversation from local history error", a_ids));
}

inline void answer(sequence::deferred_result_controller<zyl::Message> const& a_controller,
    CLocalHistoryThread::Ids const& a_ids, zyl::Message const& a_record)
{
    if (a_record.fill)
        a_controller.toResult(a_record);
    else
        a_controller.toException(notFound<LocalGetMessageError>("get message from local history error", a_ids));
}

// An empty list is an answer too.
template <class Argument, class T>
void answer(sequence::deferred_result_controller<QList<T>> const& a_controller, Argument const&, QList<T> const& a_list)
{
    a_controller.toResult(a_list);
}

template <class List, class Results> void complete(List& a_requests, Results const& a_results)
{
    if (a_requests.size() != a_results.size())
        ZYL_ASSERT_FAIL("complete invalide. result and container is different size");
    for (int i = 0; i < a_requests.size(); ++i)
        answer(a_requests[i].second, a_requests[i].first, a_results[i]);
    a_requests.clear();
}

} // namespace NHistory
