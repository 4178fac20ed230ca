// The node functions of the stored contact list, and keeping a list node in
// step with live objects.
#include "core/kernel/accountsplugin/tree.h"
#include "nodefunctions.h"
#include "tags.h"

#include "support/fakes/null_contactlist.h"

#include <gtest/gtest.h>

#include <functional>

using namespace NAccountsPlugins;

namespace {

struct EdgeCase
{
    char const* name;
    QStringList children;
    std::function<bool(CNodePtr const&)> apply;
    bool answer;
    char const* after;
};

class NodeFunctionTest : public ::testing::TestWithParam<EdgeCase>
{
};

TEST_P(NodeFunctionTest, ChangesTheTreeAndAnswersAsItShould)
{
    EdgeCase const& c = GetParam();
    CNodePtr const root = node("n", c.children);
    EXPECT_EQ(c.apply(root), c.answer);
    EXPECT_EQ(shape(root), c.after);
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, NodeFunctionTest,
    ::testing::Values(EdgeCase { "EmptyCaptionRemovesEveryCaption", { "caption=a", "uin=1", "caption=b" },
                          [](CNodePtr const& n) { return setTextToChild(n, "caption", "", true); }, true, "n(uin=1)" },
        EdgeCase { "EmptyCaptionWithoutOneAddsNothing", { "uin=1" },
            [](CNodePtr const& n) { return setTextToChild(n, "caption", "", true); }, false, "n(uin=1)" },
        EdgeCase { "EmptyTextWithoutRemovalAppendsAnEmptyChild", {},
            [](CNodePtr const& n) { return setTextToChild(n, "uin", "", false); }, true, "n(uin)" },
        EdgeCase { "EmptyTextTwiceChangesNothingTheSecondTime", { "uin" },
            [](CNodePtr const& n) { return setTextToChild(n, "uin", "", false); }, false, "n(uin)" },
        EdgeCase { "SameTextIsNoChange", { "uin=7" },
            [](CNodePtr const& n) { return setTextToChild(n, "uin", "7", true); }, false, "n(uin=7)" },
        EdgeCase { "NewTextReplacesTheFirst", { "uin=7", "uin=8" },
            [](CNodePtr const& n) { return setTextToChild(n, "uin", "9", true); }, true, "n(uin=9 uin=8)" },
        EdgeCase { "AddTagOverAFilledChildAddsNothing", { "new=x" }, [](CNodePtr const& n) { return addTag(n, "new"); },
            false, "n(new=x)" },
        EdgeCase { "AddTagAppends", { "uin" }, [](CNodePtr const& n) { return addTag(n, "new"); }, true, "n(uin new)" },
        EdgeCase { "RemoveTagTakesAllThree", { "new", "uin", "new", "new" },
            [](CNodePtr const& n) { return removeTag(n, "new"); }, true, "n(uin)" },
        EdgeCase {
            "RemoveTagWithoutOne", { "uin" }, [](CNodePtr const& n) { return removeTag(n, "new"); }, false, "n(uin)" },
        EdgeCase { "EnsureTagReturnsTheFirst", { "accounts=1", "accounts=2" },
            [](CNodePtr const& n) { return ensureTag(n, "accounts")->text() == "1"; }, true,
            "n(accounts=1 accounts=2)" },
        EdgeCase { "EnsureTagAppends", {}, [](CNodePtr const& n) { return ensureTag(n, "accounts")->isEmpty(); }, true,
            "n(accounts)" },
        EdgeCase { "ObjectNodeWithAnEmptyIdStillHasTheId", {},
            [](CNodePtr const& n) { return addObjectNode(n, "group", "")->value("id") != nullptr; }, true,
            "n(group(id))" },
        EdgeCase { "LoadTagOfAnotherTagIsEmpty", { "uin=5" },
            [](CNodePtr const& n) { return loadTag(n, "account", "uin").isEmpty() && loadTag(n, "n", "uin") == "5"; },
            true, "n(uin=5)" },
        EdgeCase { "NodeTestsTakeNull", {},
            [](CNodePtr const&) { return isAccountNode(nullptr) || isGroupNode(nullptr) || isContactNode(nullptr); },
            false, "n" }),
    [](::testing::TestParamInfo<EdgeCase> const& a_info) { return a_info.param.name; });

TEST(NodeFunctions, RemoveChildNodesKeepsTheOthersInOrder)
{
    CNodePtr const list = node("accounts", { "account=a", "other", "account=b", "account=c" });
    NodeSet gone = childrenByTag(list, "account");
    EXPECT_EQ(gone.size(), 3);
    EXPECT_TRUE(childrenByTag(list, "group").isEmpty());
    gone.remove(list->at(3));
    removeChildNodes(list, gone);
    EXPECT_EQ(shape(list), "accounts(other account=c)");
}

class CCaptionPerson : public CNullPerson
{
public:
    QString pureCaption() const override { return caption; }
    void setPureCaption(QString const& a_caption) override { caption = a_caption; }
    QString caption = "kept";
};

TEST(NodeFunctions, CaptionsReadOnlyWhenThereIsOneAndWriteOrRemove)
{
    Ptr<CCaptionPerson> const person = _new_ptr(new CCaptionPerson);
    loadCaption(person, nullptr);
    loadCaption(person, node("account", { "caption" }));
    loadCaption(person, node("account", { "uin=1" }));
    EXPECT_EQ(person->caption, "kept");
    loadCaption(person, node("account", { "caption=Вася" }));
    EXPECT_EQ(person->caption, "Вася");

    CNodePtr const target = node("account", { "caption=old", "caption=older" });
    EXPECT_TRUE(saveCaption(person, target));
    EXPECT_FALSE(saveCaption(person, target));
    person->caption.clear();
    EXPECT_TRUE(saveCaption(person, target));
    EXPECT_EQ(shape(target), "account");
}

// The list node of the procedure: "accounts" with items "account", each
// filled by writing its caption.
bool keepAccountsInStep(CNodePtr const& a_list, QStringList const& a_ids)
{
    IdentifiedObjects<ISmartObject> objects;
    for (QString const& id : a_ids)
        objects.push_back({ id, nullptr });
    return keepInStep(a_list, "account", objects, [](IdentifiedObject<ISmartObject> const& a_item, CNodePtr const& n) {
        return setTextToChild(n, "caption", a_item.id.toUpper(), true);
    });
}

TEST(KeepInStep, KeepsPlacesAddsInOrderAndDropsTheRest)
{
    CNodePtr const list = node("accounts", { "other=x" });
    EXPECT_TRUE(keepAccountsInStep(list, { "b", "a" }));
    EXPECT_EQ(shape(list), "accounts(other=x account(id=b caption=B) account(id=a caption=A))");
    EXPECT_FALSE(keepAccountsInStep(list, { "a", "b" })) << "a second run with nothing changed";

    EXPECT_TRUE(keepAccountsInStep(list, { "c", "a" }));
    EXPECT_EQ(shape(list), "accounts(other=x account(id=a caption=A) account(id=c caption=C))");
}

TEST(KeepInStep, ARepeatedIdKeepsOneNode)
{
    CNodePtr const list = node("accounts");
    addObjectNode(list, "account", "a");
    addObjectNode(list, "account", "a");
    EXPECT_TRUE(keepAccountsInStep(list, { "a" }));
    EXPECT_EQ(childrenByTag(list, "account").size(), 1);
    EXPECT_FALSE(keepAccountsInStep(list, { "a" }));
}

TEST(KeepInStep, IndexAnswersNullForAnIdNoNodeHas)
{
    CNodePtr const list = node("accounts");
    addObjectNode(list, "account", "a");
    CItemIndex index(list, "account");
    EXPECT_FALSE(index.extractById("b"));
    EXPECT_TRUE(index.extractById("a"));
    EXPECT_FALSE(index.extractById("a")) << "taken once";
    EXPECT_FALSE(index.removeRest());
    EXPECT_EQ(list->size(), 1);
}

} // namespace
