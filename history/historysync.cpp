/*
 * Sends locally stored conversations and messages that still need syncing to the service, in
 * repeated passes, and tells other code whether the service can be asked. A pass reads unsynced
 * conversations from the worker, starts their service calls, then does the same for messages
 * within what is left of one shared limit. The outcome of each call goes back to the worker as a
 * saved server id or an error mark. When a pass has ended, or was not possible, the timer is armed
 * again unless the history is closed.
 */
#include "history.h"

#include "historyplugin.h"

#include <weftline/application/time_seam.h>
#include <weftline/logger/log.h>
#include <weftline/sequence/logic_error.h>
#include <zyl/db_backend/recordlog.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugins/izylserverplugin.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QMap>

#include <stdexcept>

namespace NHistory {

namespace {

// Above TRACE: asked once for every service call.
int const kServerLogLevel = 8;

} // namespace

// A closed history arms no further pass; one under way ends on its own.
void CHistory::shortSync()
{
    // onSyncToServer() comes back here whether or not a pass could run, so this check is what ends
    // the cycle on closing.
    if (m_closed)
        return;
    m_syncTimer.start(timeSeam::scaled(kSyncDelay));
}

// The next pass is armed when _sync() has ended, a failure included, so one bad pass does not end
// the syncing. _sync() does not wait for the service calls it starts; their answers may arrive
// after the timer has been armed.
void CHistory::onSyncToServer()
{
    if (!isReadyToSync()) {
        LOG_TRACE << L"sync not need";
        shortSync();
        return;
    }
    Ptr<CHistory> const self = _this_ptr(this);
    sequence::new_started().dtry_([self] { return self->_sync(); }).finalize_([self] { self->shortSync(); });
}

// Asked anew for each pass, so a change of the server history setting counts from the next one. A
// missing link on the way to the settings or the service means not ready. The settings are reached
// through the account's core, the service through the history plug-in's own manager.
bool CHistory::isReadyToSync() const
{
    Ptr<IZylCore> const kernel = m_account->core();
    Ptr<IPluginManager> const kernelPlugins = kernel ? kernel->pluginManager() : Ptr<IPluginManager>();
    Ptr<ISettingsPlugin> const settings = kernelPlugins ? kernelPlugins->settings() : Ptr<ISettingsPlugin>();
    if (!settings
        || !settings->setting(NSettings::NZylServer::serverHistory, NSettings::NZylServer::groupName).toBool())
        return false;
    Ptr<CHistoryPlugin> const plugin = historyPlugin();
    Ptr<IPluginManager> const plugins = plugin ? plugin->pluginManager() : Ptr<IPluginManager>();
    Ptr<IZylServerPlugin> const service = plugins ? plugins->zylServer() : Ptr<IZylServerPlugin>();
    return service && service->isReadyHistorySync(m_account);
}

// Conversations and messages share kSyncLimit: both the read and the next step get the full value,
// and that step works out what is left for messages.
sequence::deferred_result<void> CHistory::_sync()
{
    Ptr<CHistory> const self = _this_ptr(this);
    Ptr<CLocalHistoryThread> const worker = m_worker;
    return sequence::new_started()
        .dtry_([worker] { return worker->_getNonSyncedConversation(kSyncLimit); })
        .dtry_([self](QList<zyl::Conversation> const& a_conversations) {
            return self->_syncNonSyncedConversation(a_conversations, kSyncLimit);
        });
}

// The returned result covers reading the messages and starting their calls, not the conversation
// calls started in the loop. server() is called outside the chain of a single conversation, so a
// missing service fails the pass as a whole.
sequence::deferred_result<void> CHistory::_syncNonSyncedConversation(
    QList<zyl::Conversation> const& a_conversations, int a_limit)
{
    LOG_TRACE << L"sync " << a_conversations.size() << L" non synced conversation ";
    Ptr<CHistory> const self = _this_ptr(this);
    for (zyl::Conversation const& conversation : a_conversations) {
        LOG_TRACE << L"sync" << db::logForm(conversation);
        Ptr<IZylServerPlugin> const service = server();
        Ptr<IZylAccount> const account = m_account;
        quint64 const localId = conversation.localId;
        quint64 const serverId = conversation.serverId;
        auto const failed
            = [self, localId](sequence::exception const& a_error) { self->conversationSyncedError(a_error, localId); };
        // A non-zero server id means the service already has the conversation: it is updated, and
        // the same id is saved back to report success. With 0 it is posted: if local id 12 is
        // answered with 340, conversationSynced(12, 340) follows.
        if (serverId != 0) {
            sequence::new_started()
                .dtry_([service, account, conversation] { return service->updateConversation(account, conversation); })
                .try_([self, localId, serverId] { self->conversationSynced(localId, serverId); })
                .catch_(failed);
        } else {
            sequence::new_started()
                .dtry_([service, account, conversation] { return service->postConversation(account, conversation); })
                .try_([self, localId](quint64 a_serverId) { self->conversationSynced(localId, a_serverId); })
                .catch_(failed);
        }
    }
    // With a limit of 50, 20 conversations leave room for 30 messages; 50 leave 0, and the worker
    // is still asked, with 0. A list longer than the limit gives a negative budget and ends the
    // pass here.
    int const budget = a_limit - a_conversations.size();
    if (budget < 0)
        return sequence::makeResult();
    Ptr<CLocalHistoryThread> const worker = m_worker;
    return sequence::new_started()
        .dtry_([worker, budget] { return worker->_getNonSyncedMesages(budget); })
        .dtry_([self](QList<zyl::Message> const& a_messages) { return self->_syncNonSyncedMessages(a_messages); });
}

sequence::deferred_result<void> CHistory::_syncNonSyncedMessages(QList<zyl::Message> const& a_messages)
{
    LOG_TRACE << L"sync non synced messages " << a_messages.size();
    // One call carries one conversation's messages.
    QMap<quint64, QList<zyl::Message>> groups;
    // Messages whose conversations have server ids 7, 9 and 7 become two groups: the first and
    // third together, the second alone. The order inside a group is kept, and messageSynced()
    // relies on it.
    for (zyl::Message const& message : a_messages)
        groups[message.conversation.serverId].append(message);
    Ptr<CHistory> const self = _this_ptr(this);
    Ptr<IZylAccount> const account = m_account;
    for (QList<zyl::Message> const& group : groups) {
        Ptr<IZylServerPlugin> const service = server();
        // The group travels with both handlers, so ids and failures are matched to exactly the
        // messages that were sent.
        sequence::new_started()
            .dtry_([service, account, group] { return service->postMessages(account, group); })
            .try_([self, group](QList<quint64> const& a_ids) { self->messageSynced(group, a_ids); })
            .catch_([self, group](sequence::exception const& a_error) { self->messageSyncedError(a_error, group); });
    }
    return sequence::makeResult();
}

void CHistory::conversationSynced(quint64 a_localId, quint64 a_serverId)
{
    LOG_TRACE << L"sync conversation: lid = " << a_localId << L" sid = " << a_serverId;
    m_worker->_saveConversationServerId(a_localId, a_serverId);
}

// The connection's state decides just the log level; the worker is told of the failure in both
// cases.
void CHistory::conversationSyncedError(sequence::exception const& a_error, quint64 a_localId)
{
    // A sync cut short by the service's connection going (the program
    // quits, the service drops it) is taken up at the next connection.
    Ptr<IZylServerPlugin> const service = findServer();
    if (service && service->isReadyHistorySync(m_account))
        LOG_ERROR << L"sync conversation " << a_localId << L" error: " << sequence::info(a_error).toStdWString();
    else
        LOG_DEBUG << L"sync conversation " << a_localId << L" stopped with the service's connection: "
                  << sequence::info(a_error).toStdWString();
    m_worker->_saveConversationServerIdError(a_localId);
}

// Paired by position; a message left without an id is offered again.
void CHistory::messageSynced(QList<zyl::Message> const& a_messages, QList<quint64> const& a_serverIds)
{
    LOG_TRACE << L"sync " << a_serverIds.size() << L" messages";
    // With 3 messages and the ids 501 and 502, value() gives 0 for the third. Ids beyond the last
    // message are ignored.
    for (int i = 0; i < a_messages.size(); ++i)
        m_worker->saveMessgeServerId(a_messages[i].localId, a_serverIds.value(i, 0));
}

// The call failed for the group as a whole, so each message gets the same 0 that messageSynced()
// saves for a missing id.
void CHistory::messageSyncedError(sequence::exception const& a_error, QList<zyl::Message> const& a_messages)
{
    LOG_TRACE << L"sync messages error: " << sequence::info(a_error).toStdWString();
    for (zyl::Message const& message : a_messages)
        m_worker->saveMessgeServerId(message.localId, 0);
}

// Gives null when the plug-in, its manager or the service is missing, for callers that can go on
// without it; server() throws instead.
Ptr<IZylServerPlugin> CHistory::findServer() const
{
    Ptr<CHistoryPlugin> const plugin = historyPlugin();
    Ptr<IPluginManager> const plugins = plugin ? plugin->pluginManager() : Ptr<IPluginManager>();
    return plugins ? plugins->zylServer() : Ptr<IZylServerPlugin>();
}

Ptr<IZylServerPlugin> CHistory::server() const
{
    ZYL_LOG_AT(kServerLogLevel) << L"get server";
    Ptr<IZylServerPlugin> const service = findServer();
    if (!service)
        throw new std::logic_error("zyl server plugin not found");
    return service;
}

// Leaves out the server history setting that isReadyToSync() tests, so it can be true while
// syncing is switched off.
bool CHistory::serverSignedIn() const
{
    Ptr<IZylServerPlugin> const service = findServer();
    return service && service->isReadyHistorySync(m_account);
}

// Completes a_result with true once the service is signed in, or with false when the history
// closes or the polls run out. The sign-in is tested before the count, so 3 polls mean up to 4
// checks with 3 waits between them, and the last check can still succeed.
void CHistory::awaitServer(
    sequence::deferred_result_controller<bool> const& a_result, int a_polls, std::chrono::milliseconds a_poll)
{
    if (serverSignedIn() || m_closed || a_polls <= 0) {
        // Closing wins: a closed history answers false even while the service is signed in.
        bool const answering = serverSignedIn() && !m_closed;
        if (answering) {
            LOG_DEBUG << L"service signed in: the listing asks it";
        }
        a_result.toResult(answering);
        return;
    }
    Ptr<CHistory> const self = _this_ptr(this);
    // The lambda holds self, so the history outlives the wait and a_result still gets its answer.
    QTimer::singleShot(
        a_poll, this, [self, a_result, a_polls, a_poll] { self->awaitServer(a_result, a_polls - 1, a_poll); });
}

} // namespace NHistory
