// The node functions of the stored contact list, and keeping a list node in
// step with live objects.
#include "core/kernel/accountsplugin/heapinuse.h"
#include "core/kernel/accountsplugin/tree.h"
#include "nodefunctions.h"
#include "tags.h"

#include "support/fakes/null_contactlist.h"

#include <weftline/serialize/flattree.h>
#include <weftline/serialize/xmlstream.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace NAccountsPlugins;

namespace {

struct EdgeCase
{
    // Becomes the last part of the test's name, so it must be unique in the list below and hold
    // nothing but ASCII letters, digits and underscores, as gtest asks.
    char const* name;
    QStringList children;
    std::function<bool(CNodePtr const&)> apply;
    // For the functions that change a tree this is their own answer, whether anything changed; for
    // the others it is a check computed in the lambda.
    bool answer;
    // The tree as shape() prints it after the call. A node with empty text prints as its bare tag
    // and one without children has no parentheses, so an empty child "uin" gives "n(uin)".
    char const* after;
};

class NodeFunctionTest : public ::testing::TestWithParam<EdgeCase>
{
};

TEST_P(NodeFunctionTest, ChangesTheTreeAndAnswersAsItShould)
{
    EdgeCase const& c = GetParam();
    // Each case gets its own tree under a root tagged "n". An entry "uin=7" becomes a child uin
    // with the text 7, an entry "uin" a child with empty text.
    CNodePtr const root = node("n", c.children);
    // The call changes the tree in place, so it must come before the shape is taken.
    EXPECT_EQ(c.apply(root), c.answer);
    EXPECT_EQ(shape(root), c.after);
}

// The last argument of setTextToChild decides what empty text means: with true it removes every
// child of that tag, with false it is stored as an empty child. Other text goes to the first child
// of the tag alone, so "9" over "uin=7 uin=8" leaves "uin=9 uin=8".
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
    // The set is separate from the list: taking a node out of the set spares it and leaves the
    // list as it was.
    NodeSet gone = childrenByTag(list, "account");
    EXPECT_EQ(gone.size(), 3);
    EXPECT_TRUE(childrenByTag(list, "group").isEmpty());
    // Index 3 is "account=c", since "other" counts as a child too. The set is left with a and b,
    // and these two go.
    gone.remove(list->at(3));
    removeChildNodes(list, gone);
    EXPECT_EQ(shape(list), "accounts(other account=c)");
}

class CCaptionPerson : public CNullPerson
{
public:
    QString pureCaption() const override { return caption; }
    void setPureCaption(QString const& a_caption) override { caption = a_caption; }
    // A starting text that none of the nodes below holds, so a load that should have done nothing
    // shows up if it overwrites it.
    QString caption = "kept";
};

TEST(NodeFunctions, CaptionsReadOnlyWhenThereIsOneAndWriteOrRemove)
{
    Ptr<CCaptionPerson> const person = _new_ptr(new CCaptionPerson);
    // No node, a node with an empty caption and a node without a caption all leave the person's
    // caption as it was.
    loadCaption(person, nullptr);
    loadCaption(person, node("account", { "caption" }));
    loadCaption(person, node("account", { "uin=1" }));
    EXPECT_EQ(person->caption, "kept");
    loadCaption(person, node("account", { "caption=Вася" }));
    EXPECT_EQ(person->caption, "Вася");

    // The first save changes the text, the second finds it equal and answers false. With the
    // person's caption cleared, a save removes both caption children, not just the first.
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
    // The object pointers stay null: nodes are matched by id, and the callback below reads nothing
    // but the id.
    for (QString const& id : a_ids)
        objects.push_back({ id, nullptr });
    // The caption is the id in capitals, so "b" gives "caption=B" and the expected shapes show
    // that the callback ran for that very item. Its answer tells whether it changed the node.
    return keepInStep(a_list, "account", objects, [](IdentifiedObject<ISmartObject> const& a_item, CNodePtr const& n) {
        return setTextToChild(n, "caption", a_item.id.toUpper(), true);
    });
}

TEST(KeepInStep, KeepsPlacesAddsInOrderAndDropsTheRest)
{
    CNodePtr const list = node("accounts", { "other=x" });
    EXPECT_TRUE(keepAccountsInStep(list, { "b", "a" }));
    EXPECT_EQ(shape(list), "accounts(other=x account(id=b caption=B) account(id=a caption=A))");
    // The ids come in another order than the nodes. Nodes already there are not moved, so this
    // counts as no change.
    EXPECT_FALSE(keepAccountsInStep(list, { "a", "b" })) << "a second run with nothing changed";

    // The node of b goes, a keeps its node, and c is added at the end although it comes first in
    // the ids.
    EXPECT_TRUE(keepAccountsInStep(list, { "c", "a" }));
    EXPECT_EQ(shape(list), "accounts(other=x account(id=a caption=A) account(id=c caption=C))");
}

TEST(KeepInStep, ARepeatedIdKeepsOneNode)
{
    CNodePtr const list = node("accounts");
    addObjectNode(list, "account", "a");
    // addObjectNode does not look for an existing id, which is how the list gets two nodes "a".
    addObjectNode(list, "account", "a");
    // This would be true for the new caption alone; the count on the next line is what shows that
    // the second node went.
    EXPECT_TRUE(keepAccountsInStep(list, { "a" }));
    EXPECT_EQ(childrenByTag(list, "account").size(), 1);
    EXPECT_FALSE(keepAccountsInStep(list, { "a" }));
}

TEST(KeepInStep, IndexAnswersNullForAnIdNoNodeHas)
{
    CNodePtr const list = node("accounts");
    addObjectNode(list, "account", "a");
    // Extracting takes a node out of the index, not out of the list. removeRest then drops from
    // the list the nodes nobody extracted; here none are left, so it answers false and the list
    // keeps its node.
    CItemIndex index(list, "account");
    EXPECT_FALSE(index.extractById("b"));
    EXPECT_TRUE(index.extractById("a"));
    EXPECT_FALSE(index.extractById("a")) << "taken once";
    EXPECT_FALSE(index.removeRest());
    EXPECT_EQ(list->size(), 1);
}

// The index answers a node once, and removes the rest: the other node of a
// repeated id.
TEST(KeepInStep, IndexTakesEachNodeOnceAndRemovesTheRest)
{
    CNodePtr const list = node("accounts");
    for (char const* const id : { "a", "b", "b" })
        addObjectNode(list, "account", id);
    CItemIndex index(list, "account", std::numeric_limits<size_t>::max(), QSet<QString> { "a", "b" });
    EXPECT_FALSE(index.extractById("c"));
    EXPECT_EQ(index.extractById("a"), list->at(0));
    EXPECT_FALSE(index.extractById("a")) << "taken once";
    CNodePtr const repeated = index.extractById("b");
    EXPECT_TRUE(repeated == list->at(1) || repeated == list->at(2));
    EXPECT_TRUE(index.removeRest());
    EXPECT_EQ(shape(list), "accounts(account(id=a) account(id=b))");
}

// The objects of a contact-like list: each item's texts are made once and
// held here, as live objects hold them.
struct ListObjects
{
    explicit ListObjects(int a_count)
    {
        for (int index = 0; index < a_count; ++index) {
            // Counting from 100000 keeps the ids equally long, so their order as text is the order
            // in which they were made: fake.100000, fake.100001 and so on.
            QString const id = QStringLiteral("fake.%1").arg(100000 + index);
            ids << id;
            // write() reads these texts by position: account, Zyl contact, uin, group, caption.
            // The two orders must be changed together.
            texts.insert(id,
                { QStringLiteral("fake.1"), QUuid::createUuid().toString(), QString::number(100000 + index),
                    QUuid::createUuid().toString(), QStringLiteral("Контакт %1").arg(index) });
        }
    }

    IdentifiedObjects<ISmartObject> objects() const
    {
        IdentifiedObjects<ISmartObject> result;
        for (QString const& id : ids)
            result.push_back({ id, nullptr });
        return result;
    }

    // A contact's node: account, Zyl contact, uin, a group and a caption.
    bool write(QString const& a_id, CNodePtr const& a_node) const
    {
        // The id must be one made by the constructor: an unknown one gives an empty list, and the
        // indexes below would run past its end.
        QStringList const& text = texts[a_id];
        bool changed = setTextToChild(a_node, NTags::accountIdTag, text[0], false);
        // The call stands to the left of "|| changed" here and below. The other way round, a first
        // change would short-circuit the rest and leave those texts unwritten.
        changed = setTextToChild(a_node, NTags::zylCotnactIdTag, text[1], false) || changed;
        changed = setTextToChild(a_node, NTags::uinTag, text[2], false) || changed;
        // The group's id lies one level deeper, in a child that ensureTag finds or appends.
        changed = setTextToChild(ensureTag(a_node, NTags::contactGroupsTag), NTags::idTag, text[3], false) || changed;
        // The caption alone is removed when empty; the other texts would stay as empty children.
        return setTextToChild(a_node, NTags::captionTag, text[4], true) || changed;
    }

    std::unique_ptr<CKeepInStepWalk> walk(CNodePtr const& a_list) const { return walk(a_list, sourceOf(objects())); }

    std::unique_ptr<CKeepInStepWalk> walk(CNodePtr const& a_list, ObjectSource<ISmartObject> a_source) const
    {
        return walk(
            a_list, std::move(a_source), [this](IdentifiedObject<ISmartObject> const& a_item, CNodePtr const& a_node) {
                return write(a_item.id, a_node);
            });
    }
    template <class Write>
    std::unique_ptr<CKeepInStepWalk> walk(
        CNodePtr const& a_list, ObjectSource<ISmartObject> a_source, Write a_write) const
    {
        return std::make_unique<CKeepInStepWalk>(
            a_list, NTags::contactTag, std::move(a_source), std::move(a_write), CKeepInStepWalk::IdOrder);
    }

    QStringList ids;
    QHash<QString, QStringList> texts;
};

bool allPacked(CNodePtr const& a_list)
{
    // Looks at the direct children alone, and is true for an empty list.
    return std::all_of(a_list->begin(), a_list->end(), [](CNodePtr const& a_item) { return a_item->isPacked(); });
}

QByteArray xmlOf(CNodePtr const& a_root)
{
    return NSerialize::xmlUtf8(NSerialize::CFlatTree(a_root));
}

// Whatever slice a walk has done, every item it wrote is packed again; a
// walk after one object changed changes that item's text alone.
TEST(KeepInStep, LeavesItemsPackedAndRewritesOnlyWhatChanged)
{
    ListObjects objects(300);
    CNodePtr const list = node("contacts");
    auto const walkInSlices = [&] {
        std::unique_ptr<CKeepInStepWalk> const walk = objects.walk(list);
        while (!walk->step(7))
            EXPECT_TRUE(allPacked(list));
        // The loop's body does not run after the step that finishes the walk, so the last slice
        // needs its own check.
        EXPECT_TRUE(allPacked(list));
        return walk->changed();
    };
    EXPECT_TRUE(walkInSlices());
    ASSERT_EQ(list->size(), 300);
    QByteArray const before = xmlOf(list);
    EXPECT_FALSE(walkInSlices());
    EXPECT_EQ(xmlOf(list), before);

    QString const id = objects.ids[123];
    QString const old = objects.texts[id][4];
    objects.texts[id][4] = QStringLiteral("Иван");
    EXPECT_TRUE(walkInSlices());
    QByteArray expected = before;
    // The "<" that follows the text ties the match to the end of a caption: "Контакт 12" with it
    // does not match inside "Контакт 123".
    expected.replace(old.toUtf8() + "<", "Иван<");
    // Fails here if the old caption was not found in the XML, before the comparison that relies on
    // the replacement.
    ASSERT_NE(expected, before);
    EXPECT_EQ(xmlOf(list), expected);
    EXPECT_EQ(nodeId(list->at(123)), id) << "an item's id read from its bytes";
}

// A list's stored tree lasts for the session: its items, ten nodes' worth
// of overhead each as nodes, cost a fraction of that packed.
TEST(KeepInStep, AWrittenListCostsLittleHeapPerItem)
{
    int const count = 5000;
    ListObjects const objects(count);
    // Read after the objects are made, so that their ids and texts are not charged to the list.
    size_t const before = heapInUse();
    CNodePtr const list = node("contacts");
    // The whole list is written in one step. The walk is a temporary that dies at the end of this
    // statement, so its own memory is gone before the second reading.
    objects.walk(list)->step(std::numeric_limits<size_t>::max());
    size_t const perItem = (heapInUse() - before) / count;
    RecordProperty("heap_per_item", int(perItem));
    // For 5000 items this allows just under 1.5 million bytes, the list's own fixed cost included.
    EXPECT_LT(perItem, 300u);
    EXPECT_EQ(list->size(), count);
}

// A list kept between saves as one block costs about its bytes: a node and
// a block of its own for each item cost as much again. Walked again, in
// slices, it reads and writes the same.
TEST(KeepInStep, AListPackedWholeCostsLittleMoreThanItsBytes)
{
    int const count = 5000;
    ListObjects const objects(count);
    auto const walkInSlices = [&](CNodePtr const& a_list, bool a_whole) {
        std::unique_ptr<CKeepInStepWalk> const walk = objects.walk(a_list);
        if (a_whole)
            walk->packWhenOver();
        while (!walk->step(500)) { }
        return walk->changed();
    };
    auto const heapPerItem = [&](bool a_whole, CNodePtr& a_list) {
        size_t const before = heapInUse();
        a_list = node("contacts");
        walkInSlices(a_list, a_whole);
        return (heapInUse() - before) / count;
    };
    CNodePtr byItem;
    CNodePtr whole;
    size_t const perItem = heapPerItem(false, byItem);
    size_t const perItemWhole = heapPerItem(true, whole);
    RecordProperty("heap_per_item", int(perItem));
    RecordProperty("heap_per_item_whole", int(perItemWhole));
    ASSERT_TRUE(whole->isPacked());
    EXPECT_LT(perItemWhole, perItem * 6 / 10);
    EXPECT_LT(perItemWhole * count, size_t(whole->packed().size()) * 12 / 10);
    EXPECT_EQ(xmlOf(whole), xmlOf(byItem));

    QByteArray const before = xmlOf(whole);
    EXPECT_FALSE(walkInSlices(whole, true));
    EXPECT_TRUE(whole->isPacked());
    EXPECT_EQ(xmlOf(whole), before);
}

// A whole walk of a new list, or of one kept packed, writes its block item
// by item: at no step's end is a node of the items it wrote alive, where a
// node for every item stood beside the new block. It leaves the bytes the
// walk of the nodes packs into, and a walk that changes nothing keeps the
// block.
TEST(KeepInStep, AWholeWalkOfAPackedListHoldsNoNodePerItem)
{
    ListObjects objects(3000);
    auto const walkInSlices = [&](CNodePtr const& a_list, bool a_whole, int& a_mostAlive) {
        std::vector<std::weak_ptr<NSerialize::CNode>> written;
        std::unique_ptr<CKeepInStepWalk> const walk = objects.walk(a_list, sourceOf(objects.objects()),
            [&](IdentifiedObject<ISmartObject> const& a_item, CNodePtr const& a_node) {
                written.push_back(a_node);
                return objects.write(a_item.id, a_node);
            });
        if (a_whole)
            walk->packWhenOver();
        bool over = false;
        while (!over) {
            over = walk->step(100);
            int const alive = int(std::count_if(written.begin(), written.end(),
                [](std::weak_ptr<NSerialize::CNode> const& a_node) { return !a_node.expired(); }));
            a_mostAlive = std::max(a_mostAlive, alive);
        }
        return walk->changed();
    };
    CNodePtr const list = node("contacts");
    int mostAlive = 0;
    ASSERT_TRUE(walkInSlices(list, true, mostAlive));
    EXPECT_EQ(mostAlive, 0) << "a new list's items are bytes once written";
    ASSERT_TRUE(list->isPacked());
    NSerialize::CPackedBytes const block = list->packed();
    mostAlive = 0;
    EXPECT_FALSE(walkInSlices(list, true, mostAlive));
    EXPECT_EQ(list->packed().data(), block.data()) << "nothing changed: no new block";
    EXPECT_EQ(mostAlive, 0);

    objects.texts[objects.ids[1234]][4] = QStringLiteral("Иван");
    objects.ids.removeAt(77);
    objects.ids << QStringLiteral("fake.new");
    objects.texts.insert(QStringLiteral("fake.new"), objects.texts[objects.ids[5]]);
    EXPECT_TRUE(walkInSlices(list, true, mostAlive));
    EXPECT_EQ(mostAlive, 0);
    CNodePtr const byNodes = node("contacts");
    int unused = 0;
    walkInSlices(byNodes, false, unused);
    ASSERT_TRUE(byNodes->pack());
    NSerialize::CPackedBytes const expected = byNodes->packed();
    ASSERT_TRUE(list->isPacked());
    EXPECT_EQ(QByteArray(list->packed().data(), list->packed().size()), QByteArray(expected.data(), expected.size()));
}

// A list as a load may leave it, with items the objects do not name alike:
// an item twice in a row, an item with no id, one with an empty id, one
// whose id follows its caption, a note holding an object's id, and texts
// with control characters. The whole walk of it packed, item by item, leaves
// the bytes the walk of its nodes packs into, whatever the slice.
TEST(KeepInStep, AWholeWalkOfAnOddPackedListLeavesTheBytesOfTheNodesWalk)
{
    ListObjects objects(200);
    objects.texts[objects.ids[7]][4] = QStringLiteral("tab\there\x01\x1f end");
    auto const build = [&objects] {
        CNodePtr const list = node("contacts");
        for (int index = 0; index < objects.ids.size(); ++index) {
            QString const& id = objects.ids[index];
            if (index == 40) {
                CNodePtr const late = list->append(NTags::contactTag, QString());
                late->append(NTags::captionTag, QStringLiteral("id after"));
                late->append(NTags::idTag, id);
                continue;
            }
            for (int copy = 0; copy < (index == 10 ? 2 : 1); ++copy) {
                CNodePtr const item = list->append(NTags::contactTag, QString());
                item->append(NTags::idTag, id);
                objects.write(id, item);
                if (copy == 1)
                    item->value(NTags::captionTag)->setText(QStringLiteral("the other"));
            }
            if (index == 50) {
                list->append(NTags::contactTag, QString())->append(NTags::captionTag, QStringLiteral("no id"));
                list->append(NTags::contactTag, QString())->append(NTags::idTag, QString());
                list->append(QStringLiteral("note"), QString())->append(NTags::idTag, objects.ids[60]);
            }
        }
        return list;
    };
    // The objects now: one renamed, one gone, one new.
    objects.texts[objects.ids[20]][4] = QStringLiteral("Иван");
    objects.ids.removeAt(30);
    objects.ids << QStringLiteral("fake.new");
    objects.texts.insert(QStringLiteral("fake.new"), objects.texts[objects.ids[5]]);
    for (size_t const slice : { size_t(3), size_t(100000) }) {
        SCOPED_TRACE(slice == 3 ? "a few a step" : "at once");
        auto const walkWhole = [&](CNodePtr const& a_list) {
            std::unique_ptr<CKeepInStepWalk> const walk = objects.walk(a_list);
            walk->packWhenOver();
            while (!walk->step(slice)) { }
            EXPECT_TRUE(walk->changed());
        };
        CNodePtr const byNodes = build();
        ASSERT_FALSE(byNodes->isPacked());
        walkWhole(byNodes);
        ASSERT_TRUE(byNodes->pack());
        CNodePtr const packed = build();
        ASSERT_TRUE(packed->pack());
        walkWhole(packed);
        ASSERT_TRUE(packed->isPacked());
        EXPECT_EQ(xmlOf(packed).toStdString(), xmlOf(byNodes).toStdString());
    }
}

// Every phase of a step draws on one budget: the nodes indexed, packed and
// freed and the objects kept, together, stay within the count of the steps
// so far; past the deadline a step does about a batch. A list kept packed
// is indexed as its bytes are read, and rewritten only where it changed.
TEST(KeepInStep, EveryPhaseOfAStepDrawsOnOneBudget)
{
    struct Case
    {
        char const* name;
        size_t count;
        bool pastDeadline;
        size_t perStep;
        bool packedBefore;
    };
    int const count = 3000;
    ListObjects const objects(count);
    for (Case const& c : { Case { "a count not dividing the list", 700, false, 700, false },
             Case { "a deadline passed", std::numeric_limits<size_t>::max(), true, 64, false },
             Case { "a packed list, a count not dividing it", 700, false, 700, true },
             Case { "a packed list, a deadline passed", std::numeric_limits<size_t>::max(), true, 64, true } }) {
        SCOPED_TRACE(c.name);
        CNodePtr const list = node("contacts");
        {
            std::unique_ptr<CKeepInStepWalk> const first = objects.walk(list);
            if (c.packedBefore)
                first->packWhenOver();
            while (!first->step(500)) { }
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(list->isPacked(), c.packedBefore);
        QByteArray const before = xmlOf(list);
        std::vector<std::weak_ptr<NSerialize::CNode>> items;
        if (!c.packedBefore) {
            for (CNodePtr const& item : list->children())
                items.emplace_back(item);
        }

        auto const taken = std::make_shared<size_t>(0);
        ObjectSource<ISmartObject> const counted
            = [taken, all = sourceOf(objects.objects())](size_t a_count, IdentifiedObjects<ISmartObject>& a_out) {
                  size_t const had = a_out.size();
                  bool const more = all(a_count, a_out);
                  *taken += a_out.size() - had;
                  return more;
              };
        std::unique_ptr<CKeepInStepWalk> const walk = objects.walk(list, counted);
        walk->packWhenOver();
        auto const freed = [&] {
            return size_t(
                std::count_if(items.begin(), items.end(), [](auto const& a_item) { return a_item.expired(); }));
        };
        QDeadlineTimer const deadline = c.pastDeadline ? QDeadlineTimer(0) : QDeadlineTimer(QDeadlineTimer::Forever);
        bool over = false;
        for (size_t step = 1; !over; ++step) {
            ASSERT_LT(step, size_t(100 * count)) << "the walk moves on at every step";
            over = walk->step(c.count, deadline);
            size_t const indexed = *taken > 0 ? size_t(count) : 0;
            size_t const packed = !items.empty() && list->isPacked() ? count + freed() : 0;
            ASSERT_LE(indexed + *taken + packed, step * c.perStep) << "at step " << step;
        }
        EXPECT_EQ(freed(), items.size());
        EXPECT_TRUE(list->isPacked());
        EXPECT_EQ(xmlOf(list), before);
    }
}

// A marked walk gathers its marks as its first phase, on the step's budget
// with the others, so that many marks take several steps; then it keeps the
// marked nodes alone in step, as a whole walk would: a marked id the list no
// longer stores loses its node, an unmarked one keeps its old text.
TEST(KeepInStep, AMarkedWalkGathersItsMarksOnTheStepsBudget)
{
    int const count = 3000;
    ListObjects objects(count);
    auto const firstWalk = [&objects](CNodePtr const& a_list) {
        std::unique_ptr<CKeepInStepWalk> const first = objects.walk(a_list);
        while (!first->step(500)) { }
    };
    CNodePtr const list = node("contacts");
    firstWalk(list);
    CNodePtr const expected = node("contacts");
    firstWalk(expected);

    QString const gone = objects.ids.first();
    QString const unmarked = objects.ids.last();
    ListObjects now = objects;
    for (QString const& id : now.ids)
        if (id != unmarked)
            now.texts[id][4] += QStringLiteral("!");
    now.ids.removeFirst();
    std::unique_ptr<CKeepInStepWalk> const whole = now.walk(expected);
    whole->step(std::numeric_limits<size_t>::max());

    auto const resolved = std::make_shared<int>(0);
    MarkGather<ISmartObject> const gather
        = [ids = objects.ids, gone, resolved](size_t a_count, MarkedObjects<ISmartObject>& a_marked) {
              for (; a_count > 0 && *resolved < ids.size() - 1; --a_count, ++*resolved) {
                  QString const& id = ids[*resolved];
                  a_marked.ids.insert(id);
                  if (id != gone)
                      a_marked.stored.insert(id, nullptr);
              }
              return *resolved == ids.size() - 1;
          };
    CKeepInStepWalk walk(
        list, NTags::contactTag, gather, [&now](IdentifiedObject<ISmartObject> const& a_item, CNodePtr const& a_node) {
            return now.write(a_item.id, a_node);
        });
    int const perStep = 700;
    bool over = false;
    for (int step = 1; !over; ++step) {
        ASSERT_LT(step, 100) << "the walk moves on at every step";
        over = walk.step(size_t(perStep));
        ASSERT_LE(*resolved, step * perStep) << "at step " << step;
    }
    EXPECT_TRUE(walk.changed());
    EXPECT_EQ(xmlOf(list), xmlOf(expected));
}

// Over a list kept as one block, a marked walk makes nodes of the marked
// items alone: the list stays packed at every step, and ends with the text
// of the whole walk; when no marked item changed it keeps its very block.
TEST(KeepInStep, AMarkedWalkOverAPackedListLeavesTheOthersAsBytes)
{
    ListObjects objects(3000);
    auto const packedByWholeWalk = [](ListObjects const& a_objects, CNodePtr const& a_list) {
        std::unique_ptr<CKeepInStepWalk> const walk = a_objects.walk(a_list);
        walk->packWhenOver();
        while (!walk->step(500)) { }
    };
    auto const markedWalk = [](ListObjects const& a_objects, CNodePtr const& a_list, QStringList const& a_marked) {
        MarkGather<ISmartObject> const gather = [&a_objects, a_marked](size_t, MarkedObjects<ISmartObject>& a_marks) {
            for (QString const& id : a_marked) {
                a_marks.ids.insert(id);
                if (a_objects.ids.contains(id))
                    a_marks.stored.insert(id, nullptr);
            }
            return true;
        };
        CKeepInStepWalk walk(a_list, NTags::contactTag, gather,
            [&a_objects](IdentifiedObject<ISmartObject> const& a_item, CNodePtr const& a_node) {
                return a_objects.write(a_item.id, a_node);
            });
        walk.packWhenOver();
        for (int step = 1; !walk.step(100); ++step) {
            EXPECT_TRUE(a_list->isPacked()) << "at step " << step;
            if (step > 1000)
                return false;
        }
        EXPECT_TRUE(a_list->isPacked());
        return walk.changed();
    };
    CNodePtr const list = node("contacts");
    packedByWholeWalk(objects, list);
    ASSERT_TRUE(list->isPacked());
    char const* const block = list->packed().data();
    EXPECT_FALSE(markedWalk(objects, list, { objects.ids[5], objects.ids[2000] }));
    EXPECT_EQ(list->packed().data(), block) << "an unchanged list keeps its block";

    ListObjects now = objects;
    now.texts[now.ids[5]][4] = QStringLiteral("Иван");
    QString const gone = now.ids.takeAt(7);
    QString const added = QStringLiteral("fake.0");
    now.ids << added;
    now.texts.insert(added, now.texts[now.ids[0]]);
    CNodePtr const expected = node("contacts");
    packedByWholeWalk(objects, expected);
    packedByWholeWalk(now, expected);
    EXPECT_TRUE(markedWalk(now, list, { now.ids[5], gone, added, now.ids[2000] }));
    EXPECT_EQ(xmlOf(list), xmlOf(expected));
}

// A group's rename marks a third of a long list: the marked walk's heap
// at its peak grows by little per marked item beyond the new block (a
// node, an id and a place per item cost several times an item's bytes, and
// the marks and the index are let go before the block is made), and the
// list ends as the whole walk leaves it.
TEST(KeepInStep, AMarkedWalkOverAPackedListCostsLittleHeapPerMarkedItem)
{
    int const count = 20000;
    ListObjects const objects(count);
    auto const renamed = [&objects](int a_marked) {
        ListObjects now = objects;
        for (int index = 0; index < a_marked; ++index)
            now.texts[now.ids[index * 2]][3] = QStringLiteral("renamed");
        return now;
    };
    auto const packed = [](ListObjects const& a_objects) {
        CNodePtr const list = node("contacts");
        std::unique_ptr<CKeepInStepWalk> const walk = a_objects.walk(list);
        walk->packWhenOver();
        while (!walk->step(2000)) { }
        return list;
    };
    // The most the heap grew at a step's end over the marked walk.
    auto const mostGrown = [&](int a_marked) {
        ListObjects const now = renamed(a_marked);
        CNodePtr const list = packed(objects);
        MarkGather<ISmartObject> const gather = [&now, a_marked](size_t, MarkedObjects<ISmartObject>& a_marks) {
            for (int index = 0; index < a_marked; ++index) {
                a_marks.ids.insert(now.ids[index * 2]);
                a_marks.stored.insert(now.ids[index * 2], nullptr);
            }
            return true;
        };
        size_t const before = heapInUse();
        resetHeapPeak();
        size_t most = 0;
        {
            CKeepInStepWalk walk(list, NTags::contactTag, gather,
                [&now](IdentifiedObject<ISmartObject> const& a_item, CNodePtr const& a_node) {
                    return now.write(a_item.id, a_node);
                });
            walk.packWhenOver();
            bool over = false;
            while (!over) {
                over = walk.step(200);
                most = std::max(most, heapInUse() - std::min(before, heapInUse()));
            }
            most = std::max(most, heapPeak() - std::min(before, heapPeak()));
            EXPECT_TRUE(walk.changed());
        }
        EXPECT_EQ(xmlOf(list), xmlOf(packed(now))) << a_marked << " marked";
        return most;
    };
    int const few = 1000;
    int const many = 7000;
    size_t const fewGrown = mostGrown(few);
    size_t const manyGrown = mostGrown(many);
    size_t const perMarked = (manyGrown - std::min(fewGrown, manyGrown)) / size_t(many - few);
    RecordProperty("heap_per_marked_item", int(perMarked));
    EXPECT_LT(perMarked, 100u) << "bytes of heap per marked item";
}

// A long list's new block is written where it stays: at no allocation does
// the heap hold it twice (in chunks and joined), nor the index of the items
// beside it.
TEST(KeepInStep, AWholeRewriteHoldsItsNewBlockOnce)
{
    if (!kHeapPeakSeen)
        GTEST_SKIP() << "the heap's peak within a step is seen through the sanitizer's hooks";
    int const count = 20000;
    ListObjects objects(count);
    CNodePtr const list = node("contacts");
    {
        std::unique_ptr<CKeepInStepWalk> const first = objects.walk(list);
        first->packWhenOver();
        while (!first->step(2000)) { }
    }
    ASSERT_TRUE(list->isPacked());
    size_t const blockSize = size_t(list->packed().size());
    // An item gone: every other packs as it was, none is written anew.
    objects.ids.removeAt(count / 2);
    size_t const before = heapInUse();
    resetHeapPeak();
    {
        std::unique_ptr<CKeepInStepWalk> const walk = objects.walk(list);
        walk->packWhenOver();
        while (!walk->step(2000)) { }
        ASSERT_TRUE(walk->changed());
    }
    size_t const grown = heapPeak() - std::min(before, heapPeak());
    RecordProperty("peak_over_block_per_item", int((grown - std::min(grown, blockSize)) / count));
    EXPECT_LT(grown, blockSize + size_t(count) * 50)
        << "the walk's peak grew by " << grown << " bytes, the block is " << blockSize;
}

// The quit keeps each walk of its save to the process's end, unfreed: a walk
// over, whether it rewrote its packed list whole or its marked items alone,
// holds none of the list's old block, which the next list's walk
// would find still alive beside its own two.
TEST(KeepInStep, AWalkKeptOverHoldsNoneOfItsListsOldBlock)
{
    int const count = 5000;
    ListObjects const objects(count);
    MarkGather<ISmartObject> const oneMark = [&objects](size_t, MarkedObjects<ISmartObject>& a_marks) {
        a_marks.ids.insert(objects.ids[10]);
        a_marks.stored.insert(objects.ids[10], nullptr);
        return true;
    };
    struct Case
    {
        char const* name;
        std::function<std::unique_ptr<CKeepInStepWalk>(ListObjects const&, CNodePtr const&)> walk;
    };
    Case const cases[] = {
        { "whole", [](ListObjects const& a_now, CNodePtr const& a_list) { return a_now.walk(a_list); } },
        { "marked",
            [&oneMark](ListObjects const& a_now, CNodePtr const& a_list) {
                return std::make_unique<CKeepInStepWalk>(a_list, NTags::contactTag, oneMark,
                    [&a_now](IdentifiedObject<ISmartObject> const& a_item, CNodePtr const& a_node) {
                        return a_now.write(a_item.id, a_node);
                    });
            } },
    };
    for (Case const& test : cases) {
        SCOPED_TRACE(test.name);
        CNodePtr const list = node("contacts");
        {
            std::unique_ptr<CKeepInStepWalk> const first = objects.walk(list);
            first->packWhenOver();
            while (!first->step(500)) { }
        }
        ASSERT_TRUE(list->isPacked());
        size_t const blockSize = size_t(list->packed().size());
        ListObjects now = objects;
        now.texts[now.ids[10]][4] = QStringLiteral("Иван");
        size_t const before = heapInUse();
        std::unique_ptr<CKeepInStepWalk> const kept = test.walk(now, list);
        kept->packWhenOver();
        while (!kept->step(500)) { }
        ASSERT_TRUE(kept->changed());
        ASSERT_TRUE(list->isPacked());
        size_t const grown = heapInUse() - before;
        EXPECT_LT(grown, blockSize / 2) << "the walk over holds " << grown << " bytes, the block is " << blockSize;
    }
}

} // namespace

// A walk dropped once its list holds the block (a change restarts the save,
// a sync starts afresh) still has the nodes the list held before: they go
// a slice at a time, as the walk would have freed them, and not all in the
// turn that drops it.
TEST(KeepInStep, AWalkDroppedAfterItsBlockFreesTheOldNodesASliceAtATime)
{
    int const count = 20000;
    size_t const slice = 2000;
    ListObjects const objects(count);
    CNodePtr const list = node("contacts");
    {
        std::unique_ptr<CKeepInStepWalk> const first = objects.walk(list);
        while (!first->step(slice)) { }
    }
    ASSERT_FALSE(list->isPacked());
    std::vector<std::weak_ptr<NSerialize::CNode>> items;
    for (CNodePtr const& item : list->children())
        items.emplace_back(item);
    auto const alive = [&] {
        return std::count_if(items.begin(), items.end(), [](auto const& a_item) { return !a_item.expired(); });
    };

    std::unique_ptr<CKeepInStepWalk> walk = objects.walk(list);
    walk->packWhenOver();
    while (!list->isPacked())
        ASSERT_FALSE(walk->step(slice));
    long const beforeDrop = alive();
    ASSERT_GT(beforeDrop, long(slice)) << "the block is in and most old nodes are still to free";
    walk.reset();
    EXPECT_LE(beforeDrop - alive(), long(slice)) << "the drop freed " << beforeDrop - alive() << " nodes in one turn";
    for (int turn = 0; turn < 1000 && alive() > 0; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(alive(), 0) << "the turns after free them all";
}
