// The Zyl account's status node, the vCard writer and the id reader.
#include "cardnodes.h"
#include "core/kernel/accountsplugin/tree.h"

#include "support/fakes/null_contactlist.h"

#include <zyl/zylutils/optim.h>

#include <gtest/gtest.h>

using namespace NAccountsPlugins;

namespace {

// Stands in for the account on both sides of the status node. Saving reads target, icon, text and
// header; loading writes through the two setters, so one object shows what was read and what was
// set.
class CStatusAccount : public CNullZylAccount
{
public:
    ContactStatus targetStatus() const override { return target; }
    int targetXStatusIcon() const override { return icon; }
    QString targetXStatusText() const override { return text; }
    QString targetXStatusHeader() const override { return header; }
    // The loaded status goes into set and not into target, so a test can tell the call from the
    // value the account already reports. setXStatus, by contrast, overwrites the fields its
    // getters return.
    void setStatus(ContactStatus const& a_status) override { set = a_status; }
    void setXStatus(int a_icon, QString const& a_header, QString const& a_text) override
    {
        icon = a_icon;
        header = a_header;
        text = a_text;
    }

    ContactStatus target = ContactStatus::Online;
    int icon = -1;
    QString text;
    QString header;
    // Starts at -1, which stays in place as long as setStatus is not called; the load test relies
    // on this for a root without a status node.
    ContactStatus set = -1;
};

TEST(StatusNode, OnlineWithoutXStatusIsTheWordAloneAndSavesOnce)
{
    Ptr<CStatusAccount> const account = _new_ptr(new CStatusAccount);
    CNodePtr const root = node("zyl_account", { "accounts" });
    EXPECT_TRUE(saveStatus(account, root));
    EXPECT_EQ(shape(root), "zyl_account(accounts status=online)");
    // The second save finds the node already equal to the account and answers false, so the result
    // means "the tree changed" and not "the save worked".
    EXPECT_FALSE(saveStatus(account, root));
}

TEST(StatusNode, XStatusIsWrittenAndClearedAgain)
{
    Ptr<CStatusAccount> const account = _new_ptr(new CStatusAccount);
    CNodePtr const root = node("zyl_account");
    account->icon = 5;
    account->text = "в пути";
    account->header = "еду";
    EXPECT_TRUE(saveStatus(account, root));
    EXPECT_EQ(shape(root), "zyl_account(status=online(icon=5 text=в пути header=еду))");
    // An icon of -1 with empty texts is the state without an XStatus. The save must then take the
    // three children away and not leave them empty, and it counts that as a change.
    account->icon = -1;
    account->text.clear();
    account->header.clear();
    EXPECT_TRUE(saveStatus(account, root));
    EXPECT_EQ(shape(root), "zyl_account(status=online)");
}

TEST(StatusNode, WordsReadBackExactly)
{
    struct Case
    {
        int status;
        char const* word;
        int readBack;
    };
    // Writing and reading are not symmetric: 12 and -1 have no word of their own, so both are
    // written as "default", and that word reads back as 0.
    Case const cases[] = { { 0, "unknown", 0 }, { 1, "offline", 1 }, { 3, "na", 3 }, { 4, "dnd", 4 },
        { 7, "online", 7 }, { 8, "free4chat", 8 }, { 12, "default", 0 }, { -1, "default", 0 } };
    for (Case const& c : cases) {
        EXPECT_EQ(statusWord(c.status), c.word) << c.status;
        EXPECT_EQ(statusFromWord(c.word), ContactStatus(c.readBack)) << c.word;
    }
    EXPECT_EQ(statusFromWord("Online"), ContactStatus(0)) << "letter case counts";
}

TEST(StatusNode, LoadSetsStatusThenXStatusHeaderBeforeText)
{
    Ptr<CStatusAccount> const account = _new_ptr(new CStatusAccount);
    CNodePtr const root = node("zyl_account");
    CNodePtr const status = root->append("status", "dnd");
    // The text "x5" does not parse as a number, so the icon ends as -1, while the status word and
    // both texts are still taken over. The distinct texts "t" and "h" would show a swap of the two
    // arguments.
    status->append("icon", "x5");
    status->append("text", "t");
    status->append("header", "h");
    loadStatus(account, root);
    EXPECT_EQ(account->set, ContactStatus(4));
    EXPECT_EQ(account->icon, -1) << "an icon that is no number";
    EXPECT_EQ(account->header, "h");
    EXPECT_EQ(account->text, "t");

    Ptr<CStatusAccount> const untouched = _new_ptr(new CStatusAccount);
    loadStatus(untouched, node("zyl_account"));
    EXPECT_EQ(untouched->set, ContactStatus(-1)) << "no status node, no call";
}

// A person whose card is one "FN" child with its name, or nothing.
class CCardPerson : public CNullPerson
{
public:
    // Answers true only when it adds the "FN" child. With no name, or with an "FN" already there,
    // the node stays as it is, which is why a repeated save reports no change.
    bool saveVCard(NSerialize::CNodePtr const& a_node) const override
    {
        ++writes;
        if (name.isEmpty() || a_node->value("FN"))
            return false;
        a_node->append("FN", name);
        return true;
    }
    QString name;
    mutable int writes = 0;
};

TEST(VCardNode, MadeOnlyForACardAndClearedWhenThreeOrMore)
{
    Ptr<CCardPerson> const person = _new_ptr(new CCardPerson);
    CNodePtr const empty = node("contact");
    EXPECT_FALSE(saveVCardNode(person, empty));
    EXPECT_EQ(shape(empty), "contact") << "an empty card leaves no node";

    person->name = "Вася";
    // The "uin" between the cards shows what happens to the order: the three old cards go, and the
    // new one is appended at the end, behind "uin".
    CNodePtr const three = node("contact", { "vCard", "vCard", "uin", "vCard" });
    EXPECT_TRUE(saveVCardNode(person, three));
    EXPECT_EQ(shape(three), "contact(uin vCard(FN=Вася))");
    EXPECT_FALSE(saveVCardNode(person, three));

    CNodePtr const two = node("contact", { "vCard", "vCard" });
    EXPECT_TRUE(saveVCardNode(person, two));
    EXPECT_EQ(shape(two), "contact(vCard(FN=Вася) vCard)") << "two are tolerated, the first written";
}

TEST(IdNode, AnswersTheTextAndSharesTheInternedCopy)
{
    EXPECT_EQ(nodeId(nullptr), QString());
    EXPECT_EQ(nodeId(node("account", { "uin=1" })), QString());

    // Puts the id into the shared string table first, because nodeId looks ids up there but does
    // not add them.
    QString const interned = optim::intern<optim::KernelObjectIdHash>(QStringLiteral("icq://4242"));
    CNodePtr const account = node("account", { "id=icq://4242" });
    // Compares buffer addresses, not texts: before the call the tree holds its own copy of the
    // same characters. Without this check the later equality would prove nothing.
    EXPECT_NE(account->value("id")->text().constData(), interned.constData());
    QString const id = nodeId(account);
    EXPECT_EQ(id, "icq://4242");
    EXPECT_EQ(account->value("id")->text().constData(), interned.constData()) << "the tree holds the shared copy";

    int const before = optim::stingHashByValue<optim::KernelObjectIdHash>().size();
    EXPECT_EQ(nodeId(node("account", { "id=icq://unknown" })), "icq://unknown");
    EXPECT_EQ(optim::stingHashByValue<optim::KernelObjectIdHash>().size(), before) << "nothing is added";
    // Takes the entry out of the table again, so that it does not stay behind for tests that run
    // later in the process.
    optim::removeStringByValue<optim::KernelObjectIdHash>(interned);
}

} // namespace
