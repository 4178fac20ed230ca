/*
 * Saves a service's options to a store in a temporary folder and loads them into fresh options, as
 * two runs after each other would. The tests go through the whole round trip, a start without a
 * file, files that cannot be read as a whole and a file with single bad entries. load() and save()
 * return an error text, so an empty string means success, and load() fills the options it is
 * handed in place.
 */
#include "servicesession.h"
#include "servicestore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using NSandbox::CServiceStore;
using NSandbox::ServiceOptions;

nlohmann::json const kDemo = { { "login", "100100" }, { "network", "icq" } };

// A service given a conversation with one message, an identity, a setting
// and a client id, as a run of the sandbox is.
void giveAConversation(ServiceOptions& a_options)
{
    a_options.identities = { nlohmann::json::array({ kDemo }) };
    a_options.settings.insert(QStringLiteral("cl"), { "<list/>", 3 });
    a_options.nextClientId = 40;
    nlohmann::json const made = a_options.history
                                    .answer(QStringLiteral("zyl.history.conversation.new"),
                                        { { "conversation", { { "buddies", { kDemo } } } } })
                                    .params;
    unsigned long long const conversation = made["server_conversation_id"];
    a_options.history.answer(QStringLiteral("zyl.history.post"),
        { { "server_conversation_id", conversation }, { "messages", { { { "text", "Привет, Эхо" } } } } });
}

TEST(ServiceStoreTest, ANewRunFindsWhatTheLastOneWasGivenAndHandsOutNewIds)
{
    QTemporaryDir home;
    CServiceStore const store(home.filePath(QStringLiteral("service")));
    ServiceOptions before;
    giveAConversation(before);
    ASSERT_EQ(store.save(before), QString());

    ServiceOptions after;
    // Another identity is set first, so that the comparison below tells replacing from merging and
    // from leaving alone.
    after.identities = { nlohmann::json::array({ { { "login", "other" }, { "network", "icq" } } }) };
    ASSERT_EQ(store.load(after), QString());
    EXPECT_EQ(after.identities, before.identities) << "the kept identities replace the world's";
    EXPECT_EQ(after.settings.value(QStringLiteral("cl")), (std::pair<std::string, int>("<list/>", 3)));
    EXPECT_EQ(after.nextClientId, 40);
    nlohmann::json const found
        = after.history.answer(QStringLiteral("zyl.history.search"), { { "subject", "Эхо" } }).params;
    ASSERT_EQ(found["search_result"].size(), 1u) << found.dump();
    // The message keeps the id it got at the post; numbering the messages anew on loading would
    // show here.
    EXPECT_EQ(found["search_result"][0]["server_message_id"], before.history.messages.begin()->first);
    // The loaded counter may be ahead of the old one but not behind it, or a new entry could get
    // the id of a kept one.
    EXPECT_GE(after.history.nextId(), before.history.nextId());
}

TEST(ServiceStoreTest, NoFileIsAFreshStartAndABrokenOneSaysSo)
{
    QTemporaryDir home;
    CServiceStore const store(home.filePath(QStringLiteral("service")));
    ServiceOptions options;
    options.identities = { nlohmann::json::array({ kDemo }) };
    // A missing file is no error, and the identities set beforehand stay.
    EXPECT_EQ(store.load(options), QString());
    EXPECT_EQ(options.identities.size(), 1);

    // QFile creates no folders, so the open in the loop needs this one to be there.
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("service"))));
    // The first content breaks off inside a value. The second is valid JSON, but an array where an
    // object is needed. Both have to be refused as a whole.
    for (QByteArray const& content : { QByteArray("{\"identities\": [tru"), QByteArray("[1, 2]") }) {
        QFile file(store.filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ServiceOptions broken;
        broken.identities = options.identities;
        EXPECT_FALSE(store.load(broken).isEmpty()) << content.constData();
        EXPECT_EQ(broken.identities, options.identities);
        // Kept aside, so that the next save does not write over it.
        EXPECT_FALSE(QFile::exists(store.filePath())) << content.constData();
        QDir const folder(home.filePath(QStringLiteral("service")));
        QStringList const kept = folder.entryList({ QStringLiteral("service.json.damaged-*") }, QDir::Files);
        ASSERT_EQ(kept.size(), 1) << content.constData();
        QFile aside(folder.filePath(kept.first()));
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), content);
        // remove() closes the file before it deletes it. With the copy left there, the next round
        // would count two.
        aside.remove();
    }
    // Entries of the wrong shape are left out, the rest is read.
    QFile file(store.filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Of the identities the 7 is dropped, as it is no list. Of the four messages two are expected
    // back, and a search for "t" finds one of them, so a kept message need not have a text that
    // can be searched.
    file.write(R"({"identities": [7, [{"login": "a", "network": "icq"}]],
        "history": {"messages": [{"id": "x"}, {"id": 5, "conversation": 4, "content": {"text": "t"}},
            {"id": 6, "conversation": 4, "content": 7}, {"id": 8, "conversation": 4, "content": {"text": 9}}]}})");
    file.close();
    ServiceOptions partly;
    EXPECT_EQ(store.load(partly), QString());
    EXPECT_EQ(partly.identities.size(), 1);
    EXPECT_EQ(partly.history.messages.size(), 2u);
    nlohmann::json const found
        = partly.history.answer(QStringLiteral("zyl.history.search"), { { "subject", "t" } }).params;
    EXPECT_EQ(found["search_result"].size(), 1u) << "a content without a text finds nothing";
}

} // namespace
