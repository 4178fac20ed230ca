#pragma once

#include <zyl/kernel/exchangerecords.h>

#include <QList>
#include <QVariant>
#include <QVariantMap>

// The JSON forms in which conversations and messages travel: the content
// object a record is written as, and the record object
// {"conversation"|"message": content, "server_…_id": id} it is read from.
namespace NZylServer::NHistoryForms {

// {"date_start", "date_stop" (when finished), "buddies"} and a_extra.
QVariantMap conversationContent(zyl::Conversation const& a_conversation, QVariantMap const& a_extra = QVariantMap());
// {"from", "to", "date", "text", "formatted_text", "client_message_id"
// (when there is a local id)} and a_extra.
QVariantMap messageContent(zyl::Message const& a_message, QVariantMap const& a_extra = QVariantMap());
QVariantList messagesContent(QList<zyl::Message> const& a_messages, QVariantMap const& a_extra);

// Every content member is required; the id is optional (0).
zyl::Conversation readConversation(QVariant const& a_record, zyl::Conversation const& a_default);
// Without content (no "message", or an empty one) only the id is read.
zyl::Message readMessage(QVariant const& a_record, zyl::Message const& a_default);
QList<zyl::Conversation> readConversations(QVariant const& a_records, zyl::Conversation const& a_default);
QList<zyl::Message> readMessages(QVariant const& a_records, zyl::Message const& a_default);

} // namespace NZylServer::NHistoryForms
