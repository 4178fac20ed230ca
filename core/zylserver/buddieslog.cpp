/*
 * Writes sets of addresses, conversations and sets of accounts to a wide log stream. The wrappers
 * hold references, so the logged object must outlive the statement that streams it. Sets come out
 * in no fixed order, and an empty address set gives "set{ }".
 */
#include "buddieslog.h"

#include <zyl/kernel/iaccount.h>

#include <QStringList>

namespace NZylServer {

std::wostream& operator<<(std::wostream& a_stream, BuddiesLog const& a_log)
{
    a_stream << L"set{ ";
    for (Buddy const& buddy : a_log.buddies)
        a_stream << buddy << L" ";
    return a_stream << L"}";
}

std::wostream& operator<<(std::wostream& a_stream, ConversationSummary const& a_log)
{
    a_stream << L"conversation{sid: " << a_log.conversation.serverId << L", lid: " << a_log.conversation.localId;
    if (a_log.conversation.fill)
        a_stream << L", filled";
    return a_stream << L"}";
}

std::wostream& operator<<(std::wostream& a_stream, AccountsLog const& a_log)
{
    if (a_log.accounts.isEmpty())
        return a_stream << L"(empty set)";
    QStringList ids;
    for (Ptr<IAccount> const& account : a_log.accounts)
        ids.append(account ? account->id() : QString());
    // A null account leaves an empty place between the separators.
    return a_stream << ids.join(QStringLiteral(", ")).toStdWString();
}

} // namespace NZylServer
