/*
 * Fills the exchange records from live kernel objects, copying out addresses, times, ids and text.
 * Conversation and Message also keep a pointer to their source and set fill once they have one.
 */
#include <zyl/kernel/exchangerecords.h>
#include <zyl/kernel/italker.h>

namespace zyl {

namespace {

// Whole seconds: the records keep no milliseconds.
qint64 seconds(QDateTime const& a_time)
{
    return a_time.toSecsSinceEpoch();
}

// Packs the delivery state into one number: the delivery time in seconds when delivered(true)
// holds, 0 when only delivered(false) does, and -1 when neither does.
qint64 deliveryState(IMessage const& a_message)
{
    if (a_message.delivered(true))
        return seconds(a_message.deliveredDate());
    return a_message.delivered(false) ? 0 : -1;
}

} // namespace

Conversation::Conversation(Ptr<IConversation> const& a_conversation)
{
    // A null conversation leaves the record with its defaults. Message has no such check and needs
    // a pointer that is not null.
    if (!a_conversation)
        return;
    dateStart = a_conversation->begin();
    dateFinish = a_conversation->end();
    talkers = buddiesFromIterator(a_conversation->talkersIterator());
    serverId = a_conversation->index(ServerIndex);
    fill = true;
    object = a_conversation;
    localId = a_conversation->index(LocalIndex);
}

Message::Message(Ptr<IMessage> const& a_message)
    : from(a_message->from()->buddy())
    , to(a_message->to()->buddy())
    , text(a_message->text())
    , formattedText(a_message->formattedtext())
    , time(seconds(a_message->createdDate()))
    , delivered(deliveryState(*a_message))
    , serverId(a_message->index(ServerIndex))
    , localId(a_message->index(LocalIndex))
    , fill(true)
    , object(a_message)
    , conversation(a_message->conversation())
{
}

Talker::Talker(QString const& a_network, QString const& a_uin)
    : network(a_network)
    , uin(a_uin)
{
}

Talker::Talker(Ptr<ITalker const> const& a_talker)
    : network(a_talker->network().text())
    , uin(a_talker->uin())
{
}

QSet<Buddy> buddiesFromIterator(Ptr<IIterator<ITalker>> const& a_talkers)
{
    QSet<Buddy> buddies;
    // The iterator already stands on its first item, so the loop reads before it advances; an
    // empty one has to be turned away here.
    if (!a_talkers || !a_talkers->isValid())
        return buddies;
    do
        buddies.insert(a_talkers->value()->buddy());
    while (a_talkers->next());
    return buddies;
}

} // namespace zyl
