#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/iconversation.h>
#include <zyl/kernel/imessage.h>
#include <zyl/protocol/protocolrecords.h>

#include <QDateTime>
#include <QMetaType>
#include <QSet>
#include <QString>

// Plain records in which conversations, messages and talkers travel where a
// live kernel object cannot go: the history, the Zyl service and the pool's
// import signals.
namespace zyl {

struct Conversation
{
    QDateTime dateStart;
    // Null while the conversation is not finished.
    QDateTime dateFinish;
    QSet<Buddy> talkers;
    quint64 serverId = 0;
    // The record holds a conversation.
    bool fill = false;
    Ptr<IConversation> object;
    quint64 localId = 0;
    QSet<quint64> ids;
};

struct Message
{
    Buddy from;
    Buddy to;
    QString text;
    // In the internal rich-text format.
    QString formattedText;
    // Seconds since 1970-01-01 00:00 UTC.
    qint64 time = 0;
    // The delivery time in seconds when delivered at once, 0 when delivered
    // later, -1 when not delivered.
    qint64 delivered = 0;
    quint64 serverId = 0;
    quint64 localId = 0;
    // The record holds a message.
    bool fill = false;
    Ptr<IMessage> object;
    Conversation conversation;
};

struct Talker
{
    QString network;
    QString uin;
};

} // namespace zyl

Q_DECLARE_METATYPE(zyl::Conversation)
Q_DECLARE_METATYPE(zyl::Message)
