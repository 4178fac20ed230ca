/*
 * Posts two messages, one Latin and one Cyrillic, through the history's own requests and then
 * counts what a search finds for patterns in several cases. The post needs the conversation's id,
 * so the conversation is made first.
 */
#include "servicehistory.h"

#include <gtest/gtest.h>

namespace {

using NSandbox::CServiceHistory;

// A search finds a word whatever its letters' case, Latin and Cyrillic
// alike, and nothing where the word is not.
TEST(ServiceHistorySearchTest, APatternFindsItsWordInAnyCase)
{
    CServiceHistory history;
    unsigned long long const conversation = history
                                                .answer(QStringLiteral("zyl.history.conversation.new"),
                                                    { { "conversation", { { "buddies", nlohmann::json::array() } } } })
                                                .params["server_conversation_id"];
    history.answer(QStringLiteral("zyl.history.post"),
        { { "server_conversation_id", conversation },
            { "messages", { { { "text", "The Third time" } }, { { "text", "Привет, Эхо" } } } } });
    struct Case
    {
        char const* pattern;
        size_t hits;
    };
    // A pattern may be part of a text and span a space, as "THE THIRD" does in "The Third time".
    // The last two cases, one for each script, keep a search that returns everything from passing.
    for (Case const& c : { Case { "Third", 1 }, Case { "third", 1 }, Case { "THE THIRD", 1 }, Case { "Привет", 1 },
             Case { "привет", 1 }, Case { "ЭХО", 1 }, Case { "fourth", 0 }, Case { "пока", 0 } }) {
        nlohmann::json const found
            = history.answer(QStringLiteral("zyl.history.search"), { { "subject", c.pattern } }).params;
        EXPECT_EQ(found["search_result"].size(), c.hits) << c.pattern << ' ' << found.dump();
    }
}

} // namespace
