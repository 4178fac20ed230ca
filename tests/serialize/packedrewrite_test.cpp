// A packed list's items rewritten one at a time, each a node only while it
// is written, into a new block.
#include <weftline/serialize/node.h>
#include <weftline/serialize/packedrewrite.h>

#include "packedsample.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using NSerialize::CNode;
using NSerialize::CNodePtr;
using NSerialize::CPackedRewrite;
using packedsample::bytesOf;
using packedsample::idOf;
using packedsample::sampleList;

namespace {

bool isItem(CNodePtr const& a_child)
{
    return a_child->tag() == QLatin1String("contact");
}

CNodePtr newItem(QString const& a_id)
{
    CNodePtr const item = std::make_shared<CNode>(QStringLiteral("contact"));
    item->append(QStringLiteral("id"), a_id);
    return item;
}

// With a_rename the caption of item 3 becomes another; the others are
// written as they are.
bool write(CNodePtr const& a_item, bool a_rename)
{
    if (!a_rename || idOf(a_item) != QLatin1String("3"))
        return false;
    a_item->value(QStringLiteral("caption"))->setText(QStringLiteral("Иван"));
    return true;
}

struct RewriteCase
{
    char const* name;
    // The ids taken, in the objects' order, not the list's.
    QStringList taken;
    // The new ones, added out of the order of their keys, their ids.
    QStringList appended;
    bool rename;
};

// Whatever the slice, the list holds the bytes its nodes pack into after the
// same writes: the items taken in their places, those never taken gone, the
// note kept, the new ones at the end by their keys.
TEST(PackedRewrite, LeavesTheBytesOfTheNodesWrittenAlike)
{
    std::vector<RewriteCase> const cases {
        { "every item, one renamed", { "late", "7", "6", "5", "4", "3", "2", "1", "0" }, {}, true },
        { "every item as it was", { "late", "7", "6", "5", "4", "2", "1", "0", "3" }, {}, false },
        { "some left out, two new", { "5", "late", "1", "3" }, { "newer", "new" }, true },
        { "none taken, the note left", {}, {}, false },
    };
    for (RewriteCase const& each : cases)
        for (size_t const slice : { size_t(1), size_t(1000) }) {
            SCOPED_TRACE(std::string(each.name) + (slice == 1 ? ", a child a step" : ", at once"));
            QSet<QString> const taken(each.taken.begin(), each.taken.end());
            CNodePtr const expected = sampleList();
            bool keptFour = false;
            for (int index = expected->size() - 1; index >= 0; --index) {
                CNodePtr const child = expected->at(index);
                if (!isItem(child))
                    continue;
                // Of the two items 4, one stays: alike in every byte.
                bool const repeated = idOf(child) == QLatin1String("4") && std::exchange(keptFour, true);
                if (!taken.contains(idOf(child)) || repeated)
                    expected->erase(expected->begin() + index, expected->begin() + index + 1);
                else
                    write(child, each.rename);
            }
            QStringList sortedAppended = each.appended;
            sortedAppended.sort();
            for (QString const& id : sortedAppended)
                expected->append(newItem(id));
            ASSERT_TRUE(expected->pack());

            CNodePtr const list = sampleList();
            ASSERT_TRUE(list->pack());
            CPackedRewrite rewrite(list, QStringLiteral("contact"), QStringLiteral("id"));
            while (!rewrite.indexMore(slice)) { }
            int rewritten = 0;
            for (QString const& id : each.taken) {
                CPackedRewrite::Taken item = rewrite.take(id);
                ASSERT_TRUE(item.node) << id.toStdString();
                NSerialize::CPackedBytes const before = item.node->packed();
                write(item.node, each.rename);
                item.node->pack(before);
                rewritten += rewrite.put(std::move(item)) ? 1 : 0;
            }
            EXPECT_FALSE(rewrite.take(QStringLiteral("absent")).node);
            for (QString const& id : each.appended)
                rewrite.add(id, newItem(id));
            EXPECT_TRUE(rewrite.hasRest()) << "one item 4 is left";
            EXPECT_EQ(rewritten, each.rename && each.taken.contains("3") ? 1 : 0) << "the others pack as they were";
            while (!rewrite.rewriteMore(slice))
                ASSERT_TRUE(list->isPacked()) << "the list keeps its block until the new one is in";
            EXPECT_EQ(bytesOf(list), bytesOf(expected));
        }
}

// Limited to some ids, a rewrite reads the other items as children that are
// no items: they stay as they are, whatever the slice, and only the items
// of those ids are taken, kept or dropped.
TEST(PackedRewrite, OfSomeIdsKeepsTheOtherItemsAsTheyAre)
{
    struct Case
    {
        char const* name;
        QStringList only;
        QStringList taken;
        QStringList appended;
    };
    std::vector<Case> const cases {
        { "one item renamed", { "3" }, { "3" }, {} },
        { "one dropped, one added", { "0", "6", "new" }, { "6" }, { "new" } },
        { "a repeated id and one read past the caption", { "4", "late" }, {}, {} },
        { "every item dropped, the note left", { "0", "1", "2", "3", "4", "5", "6", "7", "late" }, {}, {} },
        { "no id", {}, {}, {} },
    };
    for (Case const& each : cases)
        for (size_t const slice : { size_t(1), size_t(1000) }) {
            SCOPED_TRACE(std::string(each.name) + (slice == 1 ? ", a child a step" : ", at once"));
            QSet<QString> const only(each.only.begin(), each.only.end());
            CNodePtr const expected = sampleList();
            bool keptFour = false;
            for (int index = expected->size() - 1; index >= 0; --index) {
                CNodePtr const child = expected->at(index);
                if (!isItem(child) || !only.contains(idOf(child)))
                    continue;
                bool const repeated = idOf(child) == QLatin1String("4") && std::exchange(keptFour, true);
                if (!each.taken.contains(idOf(child)) || repeated)
                    expected->erase(expected->begin() + index, expected->begin() + index + 1);
                else
                    write(child, true);
            }
            for (QString const& id : each.appended)
                expected->append(newItem(id));
            ASSERT_TRUE(expected->pack() || expected->isEmpty());

            CNodePtr const list = sampleList();
            ASSERT_TRUE(list->pack());
            CPackedRewrite rewrite(list, QStringLiteral("contact"), QStringLiteral("id"), only);
            while (!rewrite.indexMore(slice)) { }
            if (!only.contains(QStringLiteral("1"))) {
                EXPECT_FALSE(rewrite.take(QStringLiteral("1")).node) << "an item of another id is not taken";
            }
            for (QString const& id : each.taken) {
                CPackedRewrite::Taken item = rewrite.take(id);
                ASSERT_TRUE(item.node) << id.toStdString();
                NSerialize::CPackedBytes const before = item.node->packed();
                write(item.node, true);
                item.node->pack(before);
                rewrite.put(std::move(item));
            }
            for (QString const& id : each.appended)
                rewrite.add(id, newItem(id));
            while (!rewrite.rewriteMore(slice))
                ASSERT_TRUE(list->isPacked()) << "the list keeps its block until the new one is in";
            EXPECT_EQ(bytesOf(list), bytesOf(expected));
        }
}

// The sample list rewritten with item 3 renamed and, with a_added, one new
// item; a_twin, when set, offered as the block it may come out as.
CNodePtr rewritten(bool a_added, std::function<NSerialize::CPackedBytes()> a_twin = {})
{
    CNodePtr const list = sampleList();
    EXPECT_TRUE(list->pack());
    CPackedRewrite rewrite(list, QStringLiteral("contact"), QStringLiteral("id"));
    if (a_twin)
        rewrite.shareWith(std::move(a_twin));
    while (!rewrite.indexMore(3)) { }
    for (char const* id : { "late", "7", "6", "5", "4", "3", "2", "1", "0" }) {
        CPackedRewrite::Taken item = rewrite.take(QString::fromLatin1(id));
        NSerialize::CPackedBytes const before = item.node->packed();
        write(item.node, true);
        item.node->pack(before);
        rewrite.put(std::move(item));
    }
    if (a_added)
        rewrite.add(QStringLiteral("new"), newItem(QStringLiteral("new")));
    while (!rewrite.rewriteMore(2)) { }
    return list;
}

// Another tree's list that stores the same: a rewrite that comes out as its
// block holds that block; one that parts from it at any byte (a changed
// item, one less or one more at the end, none at all) holds the bytes it
// makes alone.
TEST(PackedRewrite, HoldsATwinsBlockOnlyWhenItComesOutAsIt)
{
    QByteArray const alone = bytesOf(rewritten(false));
    CNodePtr const withNew = rewritten(true);
    CNodePtr const unchanged = sampleList();
    ASSERT_TRUE(unchanged->pack());
    struct Case
    {
        char const* name;
        NSerialize::CPackedBytes twin;
        bool shared;
    };
    std::vector<Case> const cases {
        { "the same bytes", rewritten(false)->packed(), true },
        { "item 3 not renamed", unchanged->packed(), false },
        { "one more item at the end", withNew->packed(), false },
        { "no block", NSerialize::CPackedBytes(), false },
    };
    for (Case const& each : cases) {
        SCOPED_TRACE(each.name);
        CNodePtr const list = rewritten(false, [&each] { return each.twin; });
        EXPECT_EQ(bytesOf(list), alone);
        EXPECT_EQ(list->packed().data() == each.twin.data(), each.shared);
    }
    NSerialize::CPackedBytes const shorter = rewritten(false)->packed();
    CNodePtr const longer = rewritten(true, [&shorter] { return shorter; });
    EXPECT_EQ(bytesOf(longer), bytesOf(withNew)) << "the twin is the first part of the bytes";
}

// An item held outside the rewrite would no longer be part of the list: the
// rewrite refuses, and the list keeps its block.
TEST(PackedRewrite, RefusesAnItemHeldElsewhere)
{
    CNodePtr const list = sampleList();
    ASSERT_TRUE(list->pack());
    QByteArray const before = bytesOf(list);
    CPackedRewrite rewrite(list, QStringLiteral("contact"), QStringLiteral("id"));
    while (!rewrite.indexMore(1000)) { }
    CPackedRewrite::Taken item = rewrite.take(QStringLiteral("5"));
    CNodePtr const held = item.node;
    EXPECT_THROW(rewrite.put(std::move(item)), std::logic_error);
    CNodePtr const appended = newItem(QStringLiteral("new"));
    EXPECT_THROW(rewrite.add(QString(), appended), std::logic_error);
    EXPECT_EQ(bytesOf(list), before);
}

} // namespace

namespace {

// A list of a_ids' items ("-" an item with no id child, "" one with an empty
// id), "note" a child that is no item.
CNodePtr listOf(QStringList const& a_ids)
{
    CNodePtr const list = std::make_shared<CNode>(QStringLiteral("contacts"));
    for (QString const& id : a_ids) {
        if (id == QLatin1String("note")) {
            list->append(QStringLiteral("note"), QString())->append(QStringLiteral("id"), QStringLiteral("a"));
            continue;
        }
        CNodePtr const item = list->append(QStringLiteral("contact"), QString());
        if (id != QLatin1String("-"))
            item->append(QStringLiteral("id"), id);
        item->append(QStringLiteral("caption"), QStringLiteral("c ") + id);
    }
    return list;
}

} // namespace

// A rewrite of some ids on lists of every shape (no id, an empty id, the
// first and last places, all dropped, non-items alone) holds the bytes the
// list packs into after the same changes done on its nodes, shared with a
// twin of those bytes or not.
TEST(PackedRewrite, OfSomeIdsOnEveryShapeOfListPacksAsItsNodes)
{
    struct Case
    {
        char const* name;
        QStringList list;
        QStringList only;
        // Taken and renamed; the others of only dropped.
        QStringList taken;
        QStringList appended;
        // The list afterwards.
        QStringList expected;
    };
    std::vector<Case> const cases {
        { "first and last renamed", { "a", "b", "c" }, { "a", "c" }, { "a", "c" }, {}, { "a*", "b", "c*" } },
        { "first and last dropped", { "a", "note", "b", "c" }, { "a", "c" }, {}, {}, { "note", "b" } },
        { "an empty id renamed", { "a", "", "b" }, { "" }, { "" }, {}, { "a", "*", "b" } },
        // An item of no id child is of the empty id.
        { "an empty id and one of none dropped", { "-", "", "b" }, { "" }, {}, {}, { "b" } },
        { "every item dropped", { "a", "b" }, { "a", "b" }, {}, {}, {} },
        { "every item dropped, one added", { "a", "b" }, { "a", "b", "z" }, {}, { "z" }, { "z" } },
        { "non-items alone, one added", { "note", "note" }, { "z" }, {}, { "z" }, { "note", "note", "z" } },
        { "an empty list, two added", {}, { "z", "y" }, {}, { "z", "y" }, { "y", "z" } },
        { "a repeated id renamed once", { "a", "a", "b" }, { "a" }, { "a" }, {}, { "a*", "b" } },
    };
    for (Case const& each : cases)
        for (bool const twin : { false, true }) {
            SCOPED_TRACE(std::string(each.name) + (twin ? ", with a twin" : ""));
            QStringList expectedIds;
            for (QString id : each.expected)
                expectedIds.append(id.remove(QLatin1Char('*')));
            CNodePtr const expected = listOf(expectedIds);
            for (int index = 0; index < each.expected.size(); ++index)
                if (each.expected[index].endsWith(QLatin1Char('*')))
                    expected->at(index)->value(QStringLiteral("caption"))->setText(QStringLiteral("new"));
            ASSERT_TRUE(expected->pack() || expected->isEmpty());

            CNodePtr const list = listOf(each.list);
            ASSERT_TRUE(list->pack() || list->isEmpty());
            QSet<QString> const only(each.only.begin(), each.only.end());
            CPackedRewrite rewrite(list, QStringLiteral("contact"), QStringLiteral("id"), only);
            if (twin)
                rewrite.shareWith([&expected] { return expected->packed(); });
            while (!rewrite.indexMore(1)) { }
            for (QString const& id : each.taken) {
                CPackedRewrite::Taken item = rewrite.take(id);
                ASSERT_TRUE(item.node) << id.toStdString();
                NSerialize::CPackedBytes const before = item.node->packed();
                item.node->value(QStringLiteral("caption"))->setText(QStringLiteral("new"));
                item.node->pack(before);
                rewrite.put(std::move(item));
            }
            for (QString const& id : each.appended) {
                CNodePtr item = newItem(id);
                item->append(QStringLiteral("caption"), QStringLiteral("c ") + id);
                rewrite.add(id, std::move(item));
            }
            while (!rewrite.rewriteMore(1)) { }
            EXPECT_EQ(list->size() == 0, expected->isEmpty());
            EXPECT_EQ(bytesOf(list), bytesOf(expected));
            if (twin && !expected->isEmpty()) {
                EXPECT_EQ(list->packed().data(), expected->packed().data()) << "the twin's block is held";
            }
        }
}
