/*
 * Writes short log forms of conversations, messages and talker sets, giving ids and the fill mark
 * but no message text.
 */
#include <zyl/db_backend/recordlog.h>

namespace NHistory::db {

namespace {

// Carries its own comma because it follows the last id, as in "conversation{sid: 7, lid: 3,
// filled}".
wchar_t const* filled(bool a_fill)
{
    return a_fill ? L", filled" : L"";
}

} // namespace

std::wostream& operator<<(std::wostream& a_stream, ConversationLog const& a_log)
{
    zyl::Conversation const& record = a_log.record;
    return a_stream << L"conversation{sid: " << record.serverId << L", lid: " << record.localId << filled(record.fill)
                    << L"}";
}

std::wostream& operator<<(std::wostream& a_stream, MessageLog const& a_log)
{
    zyl::Message const& record = a_log.record;
    // Here cid is the conversation's local id and csid its server id.
    return a_stream << L"msg{sid: " << record.serverId << L", lid: " << record.localId << L", cid: "
                    << record.conversation.localId << L", csid: " << record.conversation.serverId << filled(record.fill)
                    << L"}";
}

std::wostream& operator<<(std::wostream& a_stream, TalkersLog const& a_log)
{
    a_stream << L"set{ ";
    // QSet has no fixed order, so equal sets may print differently; an empty one prints "set{ }".
    for (Buddy const& buddy : a_log.talkers)
        a_stream << buddy << L" ";
    return a_stream << L"}";
}

} // namespace NHistory::db
