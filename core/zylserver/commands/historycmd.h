#pragma once

#include "commands/historymethods.h"

#include <zyl/kernel/exchangerecords.h>

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSet>
#include <QVariant>

// The history commands: parameters tested and built, answers read. A
// refused argument or answer raises a history error (historyerrors.h),
// logged at ERROR first.
namespace NZylServer::NHistory {

namespace NMessage::NPost {
// All messages go under a_conversationId, which may not be 0.
QVariant param(quint64 a_conversationId, QList<zyl::Message> const& a_messages, int a_clientId);
// a_count ids, none 0, in the order of the messages.
QList<quint64> parse(QVariant const& a_answer, quint64 a_conversationId, int a_count);
} // namespace NMessage::NPost

namespace NMessage::NGet {
QVariant param(quint64 a_id);
// The message carries a_id whatever the record says.
zyl::Message parse(QVariant const& a_answer, quint64 a_id);
} // namespace NMessage::NGet

namespace NMessage::NSearch {
QVariant param(QString const& a_pattern, QSet<Buddy> const& a_buddies);
// One pair per conversation, each message id once; no order.
QList<QPair<quint64, QList<quint64>>> parse(QVariant const& a_answer);
} // namespace NMessage::NSearch

namespace NConversation::NNew {
QVariant param(zyl::Conversation const& a_conversation, int a_clientId);
quint64 parse(QVariant const& a_answer);
} // namespace NConversation::NNew

namespace NConversation::NUpdate {
QVariant param(zyl::Conversation const& a_conversation);
void parse(QVariant const& a_answer);
} // namespace NConversation::NUpdate

namespace NConversation::NGet {
QVariant param(quint64 a_id);
zyl::Conversation parse(QVariant const& a_answer, quint64 a_id);
} // namespace NConversation::NGet

namespace NConversation::NDelete {
QVariant param(quint64 a_id);
void parse(QVariant const& a_answer);
} // namespace NConversation::NDelete

namespace NConversation::NBrowse {
// Null dates and a limit below 0 are left out.
QVariant param(QDateTime const& a_from, QDateTime const& a_to, QSet<Buddy> const& a_talkers, int a_limit);
QList<zyl::Conversation> parser(QVariant const& a_answer);
} // namespace NConversation::NBrowse

namespace NConversation::NFetch {
QVariant param(quint64 a_id, bool a_idsOnly);
// Every message carries the conversation a_id.
QList<zyl::Message> parse(QVariant const& a_answer, quint64 a_id);
} // namespace NConversation::NFetch

} // namespace NZylServer::NHistory
