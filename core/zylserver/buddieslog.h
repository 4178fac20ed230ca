#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/kernel/exchangerecords.h>
#include <zyl/protocol/protocolrecords.h>

#include <QSet>

#include <ostream>

class IAccount;

// The service client's log forms: "set{ buddy{..} buddy{..} }",
// "conversation{sid: 7, lid: 3, filled}", and the ids of protocol accounts
// joined by ", " ("(empty set)" for none).
namespace NZylServer {

struct BuddiesLog
{
    QSet<Buddy> const& buddies;
};
struct ConversationSummary
{
    zyl::Conversation const& conversation;
};
struct AccountsLog
{
    QSet<Ptr<IAccount>> const& accounts;
};

inline BuddiesLog logForm(QSet<Buddy> const& a_buddies)
{
    return { a_buddies };
}
inline ConversationSummary logForm(zyl::Conversation const& a_conversation)
{
    return { a_conversation };
}
inline AccountsLog logForm(QSet<Ptr<IAccount>> const& a_accounts)
{
    return { a_accounts };
}

std::wostream& operator<<(std::wostream& a_stream, BuddiesLog const& a_log);
std::wostream& operator<<(std::wostream& a_stream, ConversationSummary const& a_log);
std::wostream& operator<<(std::wostream& a_stream, AccountsLog const& a_log);

} // namespace NZylServer
