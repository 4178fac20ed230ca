#pragma once

#include <zyl/kernel/exchangerecords.h>

#include <QSet>

#include <ostream>

// The log forms of the records the back end stores:
// "conversation{sid: 7, lid: 3, filled}", "msg{sid: .., lid: .., cid: ..,
// csid: ..}", "set{ buddy{..} buddy{..} }".
namespace NHistory::db {

struct ConversationLog
{
    zyl::Conversation const& record;
};
struct MessageLog
{
    zyl::Message const& record;
};
struct TalkersLog
{
    QSet<Buddy> const& talkers;
};

inline ConversationLog logForm(zyl::Conversation const& a_record)
{
    return { a_record };
}
inline MessageLog logForm(zyl::Message const& a_record)
{
    return { a_record };
}
inline TalkersLog logForm(QSet<Buddy> const& a_talkers)
{
    return { a_talkers };
}

std::wostream& operator<<(std::wostream& a_stream, ConversationLog const& a_log);
std::wostream& operator<<(std::wostream& a_stream, MessageLog const& a_log);
std::wostream& operator<<(std::wostream& a_stream, TalkersLog const& a_log);

} // namespace NHistory::db
