/*
 * Checks what a history error tells its catcher: the prefixed text, the plug-in's name and its
 * exact type.
 */
#include <zyl/historyerrors.h>

#include <gtest/gtest.h>

namespace {

TEST(HistoryErrors, MessageNamesTheHistoryAndThePluginIsHistory)
{
    NHistory::LocalGetConversationError const error(QStringLiteral("get conversation from local history error"));
    EXPECT_EQ(error.info(), QStringLiteral("history: get conversation from local history error"));
    EXPECT_EQ(error.property(QStringLiteral("plugin")).toString(), QStringLiteral("history"));
    // what() is a fixed text; the message given to the constructor is found in info() only.
    EXPECT_STREQ(error.what(), "zyl plugin logic error");
    // A window catching the read error tells the two kinds apart.
    NHistory::LocalGetError const& caught = error;
    EXPECT_NE(dynamic_cast<NHistory::LocalGetConversationError const*>(&caught), nullptr);
    EXPECT_EQ(dynamic_cast<NHistory::LocalGetMessageError const*>(&caught), nullptr);
}

} // namespace
