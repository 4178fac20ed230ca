#pragma once

#include <weftline/reference/iterator.h>
#include <weftline/reference/ptr.h>
#include <zyl/kernel/iconversation.h>
#include <zyl/kernel/imessage.h>
#include <zyl/protocol/protocolrecords.h>

#include <QDateTime>
#include <QMetaType>
#include <QSet>
#include <QString>

class ITalker;

// Plain records in which conversations, messages and talkers travel where a
// live kernel object cannot go: the history, the Zyl service and the pool's
// import signals.
namespace zyl {

struct Conversation
{
    Conversation() = default;
    // From a live conversation, with fill set; a null one gives the empty
    // record.
    explicit Conversation(Ptr<IConversation> const& a_conversation);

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
    Message() = default;
    // From a live message, which has both talkers.
    explicit Message(Ptr<IMessage> const& a_message);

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

// A talker's network and uin; the service client names the protocol
// accounts of an identity by sets of them.
struct Talker
{
    Talker() = default;
    Talker(QString const& a_network, QString const& a_uin);
    explicit Talker(Ptr<ITalker const> const& a_talker);

    QString network;
    QString uin;

    friend bool operator==(Talker const& a_left, Talker const& a_right)
    {
        return a_left.network == a_right.network && a_left.uin == a_right.uin;
    }
    friend bool operator!=(Talker const& a_left, Talker const& a_right) { return !(a_left == a_right); }
    friend uint qHash(Talker const& a_talker, uint a_seed = 0)
    {
        return ::qHash(a_talker.network, a_seed) ^ ::qHash(a_talker.uin, a_seed);
    }
};

using TalkersSet = QSet<Talker>;

// The buddy() of every talker the iterator yields; empty for an iterator
// that is not valid.
QSet<Buddy> buddiesFromIterator(Ptr<IIterator<ITalker>> const& a_talkers);

} // namespace zyl

Q_DECLARE_METATYPE(zyl::Conversation)
Q_DECLARE_METATYPE(zyl::Message)
Q_DECLARE_METATYPE(zyl::TalkersSet)
