/*
 * Translates conversations and messages between their structs and the variant maps used in history
 * calls. Writing starts from a copy of the caller's extra members and adds the record's own, so on
 * a name clash the record's value wins. Reading starts from a copy of a default and overwrites
 * what the record supplies; since the work is done on a local copy, a parser error leaves the
 * caller with no half-read result. The list functions apply the single-record ones in order.
 */
#include "commands/historyforms.h"

#include "commands/membernames.h"
#include "variantbuilder.h"
#include "variantparser.h"

#include <QDateTime>

namespace NZylServer::NHistoryForms {

namespace {

QString const kServerConversationIdMember = QStringLiteral("server_conversation_id");
QString const kServerMessageIdMember = QStringLiteral("server_message_id");

QVariant buddiesForm(QSet<Buddy> const& a_buddies)
{
    return NParser::build(QList<Buddy>(a_buddies.begin(), a_buddies.end()));
}

QSet<Buddy> readBuddies(QVariant const& a_value)
{
    QList<Buddy> const buddies = NParser::list<Buddy>(a_value, Buddy());
    return QSet<Buddy>(buddies.begin(), buddies.end());
}

// An optional id of the record object: 0 when absent.
quint64 recordId(QVariantMap const& a_record, QString const& a_name)
{
    return NParser::convert<qulonglong>(a_record.value(a_name), 0);
}

QVariantMap recordObject(QVariant const& a_record)
{
    // For a value such as a string or a list toMap gives an empty map, and a message would then
    // quietly be read as one with id 0 and no content.
    if (a_record.userType() != QMetaType::QVariantMap)
        // Raises NotStructParserError.
        NParser::requiredMember(a_record, QString());
    return a_record.toMap();
}

} // namespace

QVariantMap conversationContent(zyl::Conversation const& a_conversation, QVariantMap const& a_extra)
{
    QVariantMap content = a_extra;
    content.insert(NMembers::dateStart, NParser::build(a_conversation.dateStart));
    if (!a_conversation.dateFinish.isNull())
        content.insert(NMembers::dateStop, NParser::build(a_conversation.dateFinish));
    content.insert(NMembers::buddies, buddiesForm(a_conversation.talkers));
    return content;
}

QVariantMap messageContent(zyl::Message const& a_message, QVariantMap const& a_extra)
{
    QVariantMap content = a_extra;
    content.insert(NMembers::from, NParser::build(a_message.from));
    content.insert(NMembers::to, NParser::build(a_message.to));
    // The time counts seconds since 1970-01-01 UTC: 86400 stands for 1970-01-02 00:00 UTC, and
    // readMessage turns the date back with toTime_t.
    content.insert(NMembers::date, NParser::build(QDateTime::fromTime_t(uint(a_message.time))));
    content.insert(NMembers::text, a_message.text);
    content.insert(NMembers::formattedText, a_message.formattedText);
    // Local id 0 means the message has none, so the member is left out rather than sent as 0.
    if (a_message.localId != 0)
        content.insert(NMembers::clientMessageId, QVariant::fromValue<qulonglong>(a_message.localId));
    return content;
}

QVariantList messagesContent(QList<zyl::Message> const& a_messages, QVariantMap const& a_extra)
{
    QVariantList contents;
    contents.reserve(a_messages.size());
    for (zyl::Message const& message : a_messages)
        contents.append(messageContent(message, a_extra));
    return contents;
}

zyl::Conversation readConversation(QVariant const& a_record, zyl::Conversation const& a_default)
{
    zyl::Conversation conversation = a_default;
    QVariantMap const record = recordObject(a_record);
    // Two levels are unwrapped: the record holds the server id, and its "conversation" member
    // holds the dates and buddies.
    QVariant const content
        = NParser::convert<QVariantMap>(NParser::requiredMember(record, NMembers::conversation), QVariantMap());
    conversation.dateStart
        = NParser::convert<QDateTime>(NParser::requiredMember(content, NMembers::dateStart), QDateTime());
    conversation.dateFinish
        = NParser::convert<QDateTime>(NParser::requiredMember(content, NMembers::dateStop), QDateTime());
    conversation.talkers = readBuddies(NParser::requiredMember(content, NMembers::buddies));
    conversation.serverId = recordId(record, kServerConversationIdMember);
    conversation.fill = true;
    return conversation;
}

zyl::Message readMessage(QVariant const& a_record, zyl::Message const& a_default)
{
    zyl::Message message = a_default;
    QVariantMap const record = recordObject(a_record);
    QVariantMap const content = NParser::convert<QVariantMap>(record.value(NMembers::message), QVariantMap());
    // A record such as {"server_message_id": 42} skips this block: the result is the default with
    // serverId 42, and its fill stays as the default had it.
    if (!content.isEmpty()) {
        // The two texts are read with value(), so a missing one is no error and comes out empty,
        // whereas date, from and to must be present.
        message.text = NParser::convert<QString>(content.value(NMembers::text), QString());
        message.formattedText = NParser::convert<QString>(content.value(NMembers::formattedText), QString());
        QDateTime const sent
            = NParser::convert<QDateTime>(NParser::requiredMember(content, NMembers::date), QDateTime());
        message.time = sent.toTime_t();
        message.from = NParser::convert<Buddy>(NParser::requiredMember(content, NMembers::from), Buddy());
        message.to = NParser::convert<Buddy>(NParser::requiredMember(content, NMembers::to), Buddy());
        message.fill = true;
    }
    message.serverId = recordId(record, kServerMessageIdMember);
    return message;
}

QList<zyl::Conversation> readConversations(QVariant const& a_records, zyl::Conversation const& a_default)
{
    QList<zyl::Conversation> conversations;
    // One record that fails to parse ends the whole reading, and no partial list is returned.
    for (QVariant const& record : NParser::requiredList(a_records))
        conversations.append(readConversation(record, a_default));
    return conversations;
}

QList<zyl::Message> readMessages(QVariant const& a_records, zyl::Message const& a_default)
{
    QList<zyl::Message> messages;
    for (QVariant const& record : NParser::requiredList(a_records))
        messages.append(readMessage(record, a_default));
    return messages;
}

} // namespace NZylServer::NHistoryForms
