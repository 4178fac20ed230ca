/*
 * Checks which smiles table the plug-in picks for a talker and what it logs on the way. The
 * fixture writes a default table and four named ones into a temporary folder, and init then reads
 * them. For a contact the choice tries its own table name, its merged contact's, its account's and
 * last the account's network, and takes the first that is registered. An empty result stands for
 * the default table.
 */
#include "fakes/smiles_world.h"
#include "fakes/table_talkers.h"
#include "support/qt_printers.h"
#include <weftline/logger/levels.h>
#include <weftline/logger/log.h>
#include <weftline/logger/module_logger.h>

namespace {

// Tables "mine", "zyl", "acc" and one for the network "mailru", each with
// one smile named after it.
class ChoiceTest : public SmilesTest
{
protected:
    ChoiceTest()
    {
        // The default table answers to ":)" and the named ones to "8)", so the converted smile
        // reveals which table was used. The files have to exist before init.
        writeTable("default.smilestable", smileXml("smile", ":)"));
        for (char const* name : { "mine", "zyl", "acc", "mailru" })
            writeTable(QString(name) + ".smilestable", nameXml(name) + smileXml(name, "8)"));
        // Googletest allows no fatal assertion in a constructor, so a failed init is recorded and
        // the test body still runs.
        EXPECT_TRUE(plugin->init());
    }

    // Null texts leave the property out.
    static Ptr<ITalker> contact(QString const& a_own, QString const& a_zyl, QString const& a_account,
        QString const& a_network, bool a_withZylContact = true, bool a_withAccount = true)
    {
        // A null pointer here means no merged contact at all, which differs from one whose table
        // name is left out.
        Ptr<IZylContact> const zylContact
            = a_withZylContact ? _new_ptr<IZylContact>(new CTableZylContact(a_zyl)) : Ptr<IZylContact>();
        Ptr<IAccount> const account
            = a_withAccount ? _new_ptr<IAccount>(new CTableAccount(a_account, a_network)) : Ptr<IAccount>();
        return _new_ptr<ITalker>(new CTableContact(a_own, zylContact, account));
    }
};

TEST_F(ChoiceTest, AContactTakesTheFirstRegisteredTableOfItselfItsMergedContactItsAccountAndItsNetwork)
{
    struct Case
    {
        char const* own;
        char const* zyl;
        char const* account;
        char const* network;
        char const* chosen;
    };
    // A name that is missing, empty or not registered is passed over alike. In the last row "icq"
    // is not registered either, so the result is empty.
    Case const cases[] = {
        { "mine", "zyl", "acc", "mailru", "mine" },
        { "unknown", "zyl", "acc", "mailru", "zyl" },
        { nullptr, "", "acc", "mailru", "acc" },
        { "unknown", "unknown", "unknown", "mailru", "mailru" },
        { nullptr, nullptr, nullptr, "mailru", "mailru" },
        { "unknown", "unknown", "unknown", "icq", "" },
    };
    for (Case const& c : cases) {
        Ptr<ITalker> const talker = contact(c.own, c.zyl, c.account, c.network);
        EXPECT_EQ(c.chosen, plugin->smileTableTypeFor(talker)) << c.own << " " << c.zyl << " " << c.account;
    }
    // The type and the table must agree: the network's table converts "8)", and with nothing
    // registered the default table converts ":)".
    EXPECT_EQ("<sm>mailru</sm>", smileOf(plugin->table(contact(nullptr, nullptr, nullptr, "mailru")), "8)"));
    EXPECT_EQ("<sm>smile</sm>", smileOf(plugin->table(contact("unknown", "", "", "icq")), ":)"));
}

TEST_F(ChoiceTest, TalkersWithoutMergedContactOrAccountAndOtherTalkers)
{
    EXPECT_EQ("zyl", plugin->smileTableTypeFor(contact(nullptr, "zyl", nullptr, "mailru", true, false)));
    EXPECT_EQ("acc", plugin->smileTableTypeFor(contact(nullptr, nullptr, "acc", "icq", false, true)));
    // Without an account the network text is dropped by the helper, so "mailru" is never
    // considered although it is registered.
    EXPECT_EQ("", plugin->smileTableTypeFor(contact("unknown", "unknown", nullptr, "mailru", true, false)));
    // An account can be the talker itself: its own table name goes first and its network second. A
    // plain talker has only its own name.
    EXPECT_EQ("mailru", plugin->smileTableTypeFor(_new_ptr<ITalker>(new CTableAccount(QString(), "mailru"))));
    EXPECT_EQ("acc", plugin->smileTableTypeFor(_new_ptr<ITalker>(new CTableAccount("acc", "mailru"))));
    EXPECT_EQ("mine", plugin->smileTableTypeFor(_new_ptr<ITalker>(new CTableTalker("mine"))));
    EXPECT_EQ("", plugin->smileTableTypeFor(_new_ptr<ITalker>(new CTableTalker("unknown"))));

    EXPECT_EQ("", plugin->smileTableTypeFor(nullptr));
    EXPECT_EQ(plugin->registeredTable(QString()), plugin->table(nullptr));
}

TEST_F(ChoiceTest, TheChoiceIsLoggedOnlyAboveTrace)
{
    Ptr<ITalker> const talker = contact(nullptr, nullptr, nullptr, "mailru");
    // Empties the records that init left, so that the loop sees only those of the choice.
    logRecords().take();
    plugin->smileTableTypeFor(talker);
    for (auto const& record : logRecords().take())
        EXPECT_EQ(std::wstring::npos, record.message.find(L"smile table")) << record.message;

    auto* const log = dynamic_cast<mlog::module_logger<wchar_t>*>(logger());
    log->set_level(8);
    plugin->smileTableTypeFor(talker);
    // Back to trace at once, so that the extra records come from a single choice.
    log->set_level(mlog::LL_TRACE);
    std::vector<std::wstring> const choice = takeLogs(8);
    // The first record names the talker and lists the registered tables in sorted order, with ""
    // for the default; the last tells which source settled it.
    ASSERT_EQ(5u, choice.size());
    EXPECT_EQ(0u, choice[0].find(L"select smile table for: talker from ")) << choice[0];
    EXPECT_NE(std::wstring::npos, choice[0].find(L"\"\", \"acc\", \"mailru\", \"mine\", \"zyl\"")) << choice[0];
    EXPECT_EQ(L"smile table from account network: mailru", choice[4]);
}

} // namespace
