/*
 * Answers the history methods of the service from memory. answer() picks a handler by the method's
 * name; the handlers check their parameters first and report bad or unknown input as a fault.
 * Conversations and messages lie in two maps and take their ids from the one counter m_nextId, and
 * each message keeps the id of its conversation. A conversation therefore has to be created before
 * messages can be posted to it.
 */
#include "servicehistory.h"

#include <algorithm>

namespace NSandbox {

namespace {

int const kHistoryBadRequest = 3000;
int const kHistoryNotFound = 3001;

bool hasId(nlohmann::json const& a_params, char const* a_name)
{
    // JSON parsed from text has this type only for whole numbers from 0 up: 5 passes, while -1,
    // 5.0 and "5" do not. A value built in C++ from a plain int is signed and does not pass
    // either.
    return a_params.is_object() && a_params.contains(a_name) && a_params[a_name].is_number_unsigned();
}

unsigned long long idOf(nlohmann::json const& a_params, char const* a_name)
{
    // Needs a hasId() that returned true: on a const object, operator[] must not be given a
    // missing key.
    return a_params[a_name].get<unsigned long long>();
}

// Whether any of the conversation's buddies is one of the wanted.
bool sharesBuddy(nlohmann::json const& a_conversation, nlohmann::json const& a_buddies)
{
    if (!a_conversation.contains("buddies") || !a_buddies.is_array())
        return false;
    for (nlohmann::json const& buddy : a_conversation["buddies"]) {
        // Buddies are compared as whole JSON values, so two objects match only if all their
        // members are equal. An empty list of wanted buddies matches no conversation.
        if (std::find(a_buddies.begin(), a_buddies.end(), buddy) != a_buddies.end())
            return true;
    }
    return false;
}

// Dates are the service's text form, which sorts as time does.
std::string dateOf(nlohmann::json const& a_conversation)
{
    auto const start = a_conversation.find("date_start");
    // A missing date gives an empty string, which sorts before every other. In browse() such a
    // conversation is left out as soon as date_from is given, but passes a date_to alone.
    return start != a_conversation.end() && start->is_string() ? start->get<std::string>() : std::string();
}

} // namespace

ServiceAnswer CServiceHistory::answer(QString const& a_method, nlohmann::json const& a_params)
{
    if (a_method == QLatin1String("zyl.history.conversation.new"))
        return newConversation(a_params);
    if (a_method == QLatin1String("zyl.history.conversation.update"))
        return updateConversation(a_params);
    if (a_method == QLatin1String("zyl.history.conversation.get"))
        return getConversation(a_params);
    if (a_method == QLatin1String("zyl.history.post"))
        return post(a_params);
    if (a_method == QLatin1String("zyl.history.get"))
        return getMessage(a_params);
    if (a_method == QLatin1String("zyl.history.fetch"))
        return fetch(a_params);
    if (a_method == QLatin1String("zyl.history.history.browse"))
        return browse(a_params);
    if (a_method == QLatin1String("zyl.history.search"))
        return search(a_params);
    return ServiceAnswer::fault(1, "unknown method");
}

unsigned long long CServiceHistory::firstIdOfRunAt(qint64 a_secsSinceEpoch)
{
    // Shifting by 20 bits sets 1048576 ids apart for each second: a start at second 1 gives
    // kFirstId + 1048576. A later run thus begins above an earlier one's ids, unless that one used
    // more than this many per second in between. Times before the epoch count as 0.
    return kFirstId + (static_cast<unsigned long long>(qMax<qint64>(0, a_secsSinceEpoch)) << 20);
}

void CServiceHistory::startIdsAt(unsigned long long a_first)
{
    // To be called before ids are given out, or with a value above them: a repeated id would
    // overwrite the entry stored under it.
    m_nextId = a_first;
}

ServiceAnswer CServiceHistory::newConversation(nlohmann::json const& a_params)
{
    if (!a_params.is_object() || !a_params.contains("conversation") || !a_params["conversation"].is_object())
        return ServiceAnswer::fault(kHistoryBadRequest, "no conversation");
    unsigned long long const id = m_nextId++;
    // The conversation is kept as the client sent it; its members are not checked here but when
    // browse() reads them.
    conversations[id] = a_params["conversation"];
    return ServiceAnswer::result({ { "server_conversation_id", id } });
}

ServiceAnswer CServiceHistory::updateConversation(nlohmann::json const& a_params)
{
    if (!hasId(a_params, "server_conversation_id") || !a_params.contains("conversation"))
        return ServiceAnswer::fault(kHistoryBadRequest, "no conversation");
    auto const found = conversations.find(idOf(a_params, "server_conversation_id"));
    if (found == conversations.end())
        return ServiceAnswer::fault(kHistoryNotFound, "no such conversation");
    // Replaces the whole conversation rather than merging it, so members left out of the update
    // are lost. The id and the messages posted under it stay.
    found->second = a_params["conversation"];
    return ServiceAnswer::result(nlohmann::json::object());
}

ServiceAnswer CServiceHistory::getConversation(nlohmann::json const& a_params) const
{
    if (!hasId(a_params, "server_conversation_id"))
        return ServiceAnswer::fault(kHistoryBadRequest, "no id");
    unsigned long long const id = idOf(a_params, "server_conversation_id");
    auto const found = conversations.find(id);
    if (found == conversations.end())
        return ServiceAnswer::fault(kHistoryNotFound, "no such conversation");
    return ServiceAnswer::result(
        { { "conversation", { { "conversation", found->second }, { "server_conversation_id", id } } } });
}

ServiceAnswer CServiceHistory::post(nlohmann::json const& a_params)
{
    if (!hasId(a_params, "server_conversation_id") || !a_params.contains("messages")
        || !a_params["messages"].is_array())
        return ServiceAnswer::fault(kHistoryBadRequest, "no messages");
    unsigned long long const conversation = idOf(a_params, "server_conversation_id");
    // Checked before the loop, so that a post to an unknown conversation stores nothing and uses
    // up no ids.
    if (conversations.find(conversation) == conversations.end())
        return ServiceAnswer::fault(kHistoryNotFound, "no such conversation");
    nlohmann::json ids = nlohmann::json::array();
    for (nlohmann::json const& content : a_params["messages"]) {
        unsigned long long const id = m_nextId++;
        messages[id] = StoredMessage { conversation, content };
        // The ids are listed in the order of the posted messages, which lets the client match them
        // by position. An empty array of messages gives an empty list, not a fault.
        ids.push_back(id);
    }
    return ServiceAnswer::result({ { "server_message_ids", ids } });
}

ServiceAnswer CServiceHistory::getMessage(nlohmann::json const& a_params) const
{
    if (!hasId(a_params, "server_message_id"))
        return ServiceAnswer::fault(kHistoryBadRequest, "no id");
    unsigned long long const id = idOf(a_params, "server_message_id");
    auto const found = messages.find(id);
    if (found == messages.end())
        return ServiceAnswer::fault(kHistoryNotFound, "no such message");
    return ServiceAnswer::result(
        { { "message", { { "message", found->second.content }, { "server_message_id", id } } } });
}

ServiceAnswer CServiceHistory::fetch(nlohmann::json const& a_params) const
{
    if (!hasId(a_params, "server_conversation_id"))
        return ServiceAnswer::fault(kHistoryBadRequest, "no id");
    unsigned long long const conversation = idOf(a_params, "server_conversation_id");
    // The default applies only if the member is missing; a value of another type makes value()
    // throw. value() also needs an object, which hasId() has made sure of.
    bool const idsOnly = a_params.value("ids_only", false);
    nlohmann::json records = nlohmann::json::array();
    // Looks through the messages of all conversations. An unknown conversation id is no fault
    // here, unlike in getConversation(): it gives an empty list.
    for (auto const& [id, stored] : messages) {
        if (stored.conversation != conversation)
            continue;
        nlohmann::json record { { "server_message_id", id } };
        if (!idsOnly)
            record["message"] = stored.content;
        records.push_back(record);
    }
    return ServiceAnswer::result({ { "messages", records } });
}

ServiceAnswer CServiceHistory::browse(nlohmann::json const& a_params) const
{
    if (!a_params.is_object() || !a_params.contains("buddies"))
        return ServiceAnswer::fault(kHistoryBadRequest, "no buddies");
    std::string const from = a_params.value("date_from", std::string());
    std::string const to = a_params.value("date_to", std::string());
    long long const limit = a_params.value("limit", -1LL);
    nlohmann::json found = nlohmann::json::array();
    for (auto const& [id, conversation] : conversations) {
        // Only matches count towards the limit. A limit of 0 stops before the first conversation,
        // and a negative one, such as the default -1, means no limit.
        if (limit >= 0 && (long long)found.size() >= limit)
            break;
        std::string const date = dateOf(conversation);
        // The range includes date_from and excludes date_to, so adjoining ranges do not return a
        // conversation twice. An empty bound is not applied.
        if (!sharesBuddy(conversation, a_params["buddies"]) || (!from.empty() && date < from)
            || (!to.empty() && date >= to))
            continue;
        found.push_back({ { "conversation", conversation }, { "server_conversation_id", id } });
    }
    return ServiceAnswer::result({ { "conversations", found } });
}

ServiceAnswer CServiceHistory::search(nlohmann::json const& a_params)
{
    if (!a_params.is_object() || !a_params.contains("subject") || !a_params["subject"].is_string())
        return ServiceAnswer::fault(kHistoryBadRequest, "no subject");
    // Kept as the client wrote it, and returned like that in termlist; only the comparison uses
    // the folded form.
    lastSubject = a_params["subject"].get<std::string>();
    // A search service finds a word whatever its letters' case, Cyrillic as
    // Latin.
    QString const subject = QString::fromStdString(lastSubject).toCaseFolded();
    nlohmann::json hits = nlohmann::json::array();
    for (auto const& [id, stored] : messages) {
        // Contents are kept as given: one without a text has nothing to find.
        auto const text = stored.content.is_object() ? stored.content.find("text") : stored.content.end();
        // The subject is looked for as one piece, anywhere in the text: "cat" also finds
        // "Concatenate". An empty subject is contained in every text, so each message that has one
        // is a hit.
        if (text != stored.content.end() && text->is_string()
            && QString::fromStdString(text->get_ref<std::string const&>()).toCaseFolded().contains(subject))
            hits.push_back({ { "server_conversation_id", stored.conversation }, { "server_message_id", id } });
    }
    return ServiceAnswer::result({ { "termlist", nlohmann::json::array({ lastSubject }) }, { "search_result", hits } });
}

} // namespace NSandbox
