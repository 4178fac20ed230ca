// A node's subtree packed into bytes and read back.
#include <weftline/serialize/node.h>
#include <weftline/serialize/steppedpack.h>

#include <QStringList>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using NSerialize::CNode;
using NSerialize::CNodePtr;

namespace {

// Without a_text the node gets a null text, which outline() prints as <null>, apart from the "" of
// an empty one. The cases below rely on this default to make both kinds.
CNodePtr tagged(QString const& a_tag, QString const& a_text = QString())
{
    return std::make_shared<CNode>(a_tag, a_text);
}

// Appends the children in the order given. The list's own pointers to them die with the caller's
// full expression, so a tree built in one statement is left as the sole holder of its nodes, as
// pack() needs.
CNodePtr holding(QString const& a_tag, std::initializer_list<CNodePtr> a_children, QString const& a_text = QString())
{
    CNodePtr const made = tagged(a_tag, a_text);
    for (CNodePtr const& child : a_children)
        made->append(child);
    return made;
}

// Every node below, one a line: depth, tag and text, a null text apart from
// an empty one.
QString outline(CNode const& a_node, int a_depth = 0)
{
    // Starts at the children: a_node's own tag and text are left out, so a test that cares for
    // them checks them itself. Walking a packed node unpacks it, and the recursion does so at each
    // level, so a check of isPacked() has to come before a call of this.
    QString result;
    for (CNodePtr const& child : a_node) {
        QString const text = child->text().isNull() ? QStringLiteral("<null>") : QLatin1Char('"') + child->text() + '"';
        result += QString(a_depth, QLatin1Char(' ')) + child->tag() + QLatin1Char(' ') + text + QLatin1Char('\n');
        result += outline(*child, a_depth + 1);
    }
    return result;
}

// Makes a_levels nodes counting the top one: chain(200) holds the texts "0" to "199", each node
// the single child of the one before.
CNodePtr chain(int a_levels)
{
    CNodePtr const top = tagged(QStringLiteral("level"), QStringLiteral("0"));
    CNodePtr at = top;
    // append() returns the new child, so each round goes one level down instead of adding a
    // sibling.
    for (int level = 1; level < a_levels; ++level)
        at = at->append(QStringLiteral("level"), QString::number(level));
    return top;
}

// The text of child n is n letters long, so lengths run from 0 to a_count - 1: 300 children carry
// 44850 characters in all, and a wrong length or offset shows in the outline.
CNodePtr listOf(int a_count, std::function<QString(int)> const& a_tag)
{
    CNodePtr const list = tagged(QStringLiteral("list"));
    for (int index = 0; index < a_count; ++index)
        list->append(a_tag(index), QString(index, QLatin1Char('x')));
    return list;
}

struct PackCase
{
    char const* name;
    // A maker instead of a tree: the test changes and packs what it gets, and calls this again for
    // a fresh one.
    std::function<CNodePtr()> children;
};

PackCase const kPackCases[] = {
    { "null, empty and blank texts",
        [] {
            // The two "id" nodes differ just in null against empty, and the null one comes first,
            // so a lookup by tag has to return a null text here.
            return holding(QStringLiteral("contact"),
                { tagged(QStringLiteral("id")), tagged(QStringLiteral("id"), QStringLiteral("")),
                    tagged(QStringLiteral("S"), QStringLiteral(" ")), holding(QStringLiteral("groups"), {}) });
        } },
    { "Latin-1 and wider texts",
        [] {
            // U+00FF and U+0080 sit at the edges of the upper Latin-1 half. The later texts hold a
            // surrogate pair, a lone high surrogate, which a trip through UTF-8 would replace, and
            // U+0000, which would end a text read up to its terminator.
            return holding(QStringLiteral("contact"),
                { tagged(QStringLiteral("caption"), QString::fromUtf8("café ÿ\xc2\x80")),
                    tagged(QStringLiteral("caption"), QString::fromUtf8("Пётр 中文")),
                    tagged(QStringLiteral("caption"), QString::fromUtf8("a😀b")),
                    tagged(QStringLiteral("caption"), QString(QChar(0xd83d)) + QStringLiteral("half")),
                    tagged(QStringLiteral("caption"), QString(QChar(0)) + QChar(0xffff)) });
        } },
    { "ids made as uuids, and texts that only look like one",
        [] {
            // toString() gives lower-case hex in braces, 38 characters. The upper-case, bracketed
            // and brace-less variants must come back letter for letter: parsing one and printing
            // it as a uuid would change it. The uuid is random, so two calls of this maker give
            // different trees.
            QString const uuid = QUuid::createUuid().toString();
            return holding(QStringLiteral("zyl_contact"),
                { tagged(QStringLiteral("id"), uuid), tagged(QStringLiteral("id"), uuid.toUpper()),
                    tagged(QStringLiteral("id"), QString(uuid).replace(0, 1, QLatin1Char('['))),
                    tagged(QStringLiteral("id"), QStringLiteral("{00000000-0000-0000-0000-000000000000}")),
                    tagged(QStringLiteral("id"), QStringLiteral("{zzzzzzzz-0000-0000-0000-000000000000}")),
                    tagged(QStringLiteral("id"), uuid.mid(1, 36)) });
        } },
    { "texts and children together, order kept",
        [] {
            // "b" stands before "a" so that sorting by tag would show, and "pcard" has a text as
            // well as children.
            return holding(QStringLiteral("contact"),
                { holding(QStringLiteral("pcard"),
                      { tagged(QStringLiteral("b"), QStringLiteral("2")),
                          tagged(QStringLiteral("a"), QStringLiteral("1")),
                          holding(QStringLiteral("groups"), { tagged(QStringLiteral("id"), QStringLiteral("g")) }) },
                      QStringLiteral("card text")),
                    tagged(QStringLiteral("uin"), QStringLiteral("100200")) });
        } },
    { "deep", [] { return holding(QStringLiteral("item"), { chain(200) }); } },
    { "many children, long texts", [] { return listOf(300, [](int) { return QStringLiteral("S"); }); } },
    { "more distinct tags than the tag table holds",
        [] { return listOf(1500, [](int a_index) { return QStringLiteral("tag%1").arg(a_index); }); } },
};

TEST(PackedNode, UnpacksTheSameTreeAndKeepsItself)
{
    for (PackCase const& c : kPackCases) {
        SCOPED_TRACE(c.name);
        CNodePtr const item = c.children();
        // outline() skips the item itself, so its text is set here and compared on its own at the
        // end.
        item->setText(QStringLiteral("own"));
        QString const before = outline(*item);
        int const size = item->size();
        CNode const* const identity = item.get();
        // Both reads go through temporaries that are gone by the end of the statement. A child
        // kept in a variable would make the pack() below refuse.
        QString const firstTag = item->at(0)->tag();
        QString const firstText = item->at(0)->text();

        ASSERT_TRUE(item->pack());
        EXPECT_TRUE(item->isPacked());
        EXPECT_EQ(item->size(), size);
        EXPECT_FALSE(item->isEmpty());
        QString const peeked = item->childText(firstTag);
        EXPECT_EQ(peeked, firstText);
        // QString compares a null and an empty text as equal, so nullness needs a check of its
        // own.
        EXPECT_EQ(peeked.isNull(), firstText.isNull());
        EXPECT_TRUE(item->isPacked()) << "read without unpacking";

        EXPECT_EQ(outline(*item), before);
        EXPECT_FALSE(item->isPacked());
        EXPECT_EQ(item.get(), identity);
        // Compares the tag alone, since the second tree may hold another random uuid.
        EXPECT_EQ(item->tag(), c.children()->tag());
        EXPECT_EQ(item->text(), QStringLiteral("own"));
    }
}

// A packed child is copied into its parent's bytes as it is; a change
// after unpacking is packed with the rest.
TEST(PackedNode, PacksAroundAPackedChildAndKeepsChanges)
{
    CNodePtr const item = holding(QStringLiteral("contact"),
        { tagged(QStringLiteral("id"), QStringLiteral("7")),
            holding(QStringLiteral("pcard"),
                { tagged(QStringLiteral("a"), QStringLiteral("1")), holding(QStringLiteral("groups"), {}) }) });
    QString const before = outline(*item);
    // The inner node is packed first, so the outer pack() meets a child that is already bytes.
    ASSERT_TRUE(item->at(1)->pack());
    ASSERT_TRUE(item->pack());
    EXPECT_EQ(outline(*item), before);

    item->value(QStringLiteral("pcard"))->append(QStringLiteral("b"), QString());
    item->value(QStringLiteral("id"))->setText(QStringLiteral("8"));
    ASSERT_TRUE(item->pack());
    EXPECT_EQ(item->childText(QStringLiteral("id")), QStringLiteral("8"));
    EXPECT_TRUE(item->childText(QStringLiteral("a")).isNull()) << "a grandchild is no child";
    // The appended "b" comes after "groups": new children go last and the order survives packing.
    EXPECT_EQ(outline(*item), QStringLiteral("id \"8\"\npcard <null>\n a \"1\"\n groups <null>\n b <null>\n"));
}

// An item walked and written back unchanged keeps the block it held, which
// snapshots may share; a change anywhere below, even of the same size, gets
// bytes of its own.
TEST(PackedNode, PackedAgainUnchangedKeepsItsBlock)
{
    CNodePtr const item = holding(QStringLiteral("contact"),
        { tagged(QStringLiteral("id"), QStringLiteral("7")),
            holding(QStringLiteral("groups"), { tagged(QStringLiteral("id"), QStringLiteral("g")) }) });
    ASSERT_TRUE(item->pack());
    // Holding the block keeps its bytes readable after the item is packed anew, which the last
    // check needs.
    NSerialize::CPackedBytes const first = item->packed();

    EXPECT_EQ(item->childText(QStringLiteral("id")), QStringLiteral("7"));
    // Setting an equal text must still lead back to the same block: pack(first) is judged by the
    // resulting bytes, not by whether a setter ran.
    item->at(0)->setText(QStringLiteral("7"));
    ASSERT_TRUE(item->pack(first));
    EXPECT_EQ(item->packed().data(), first.data());

    // "g" becomes "h" two levels down, the same length, so comparing sizes would miss it.
    item->at(1)->at(0)->setText(QStringLiteral("h"));
    ASSERT_TRUE(item->pack(first));
    EXPECT_NE(item->packed().data(), first.data());
    EXPECT_EQ(outline(*item), QStringLiteral("id \"7\"\ngroups <null>\n id \"h\"\n"));
    // The search works because no tag or text of the first tree has an "h" in it. The size is
    // passed so that zero bytes do not cut the string.
    EXPECT_EQ(std::string(first.data(), size_t(first.size())).find('h'), std::string::npos) << "the old block stays";
}

// A node held outside the tree must stay the tree's node.
TEST(PackedNode, RefusesWhileANodeBelowIsHeldElsewhere)
{
    CNodePtr const item = holding(QStringLiteral("contact"),
        { holding(QStringLiteral("groups"), { tagged(QStringLiteral("id"), QStringLiteral("g")) }) });
    {
        CNodePtr const held = item->at(0)->at(0);
        EXPECT_FALSE(item->pack());
        EXPECT_FALSE(item->isPacked());
        // The change made through the held pointer has to show in the tree after the refusal,
        // which proves the node was not replaced by a copy.
        held->setText(QStringLiteral("h"));
    }
    EXPECT_EQ(outline(*item), QStringLiteral("groups <null>\n id \"h\"\n"));
    EXPECT_TRUE(item->pack());
    EXPECT_FALSE(tagged(QStringLiteral("empty"))->pack()) << "nothing to pack";
}

// A long list of items, each packed on its own, as a walk leaves it.
CNodePtr packedItems(int a_count)
{
    CNodePtr const list = tagged(QStringLiteral("contacts"));
    for (int index = 0; index < a_count; ++index) {
        CNodePtr const item = list->append(holding(QStringLiteral("contact"),
            { tagged(QStringLiteral("id"), QString::number(index)),
                holding(QStringLiteral("groups"), { tagged(QStringLiteral("id"), QStringLiteral("g")) }) }));
        // The local pointer to the item itself does not hinder pack(), which minds the nodes
        // below. It is gone by the next round, so the list can be packed later.
        EXPECT_TRUE(item->pack());
    }
    // A childless node cannot be packed, so the list ends with one loose child and has a_count + 1
    // in all.
    list->append(QStringLiteral("blank"), QString());
    return list;
}

// A list packed, or unpacked, a slice a step stays whole meanwhile, and
// ends as packing or unpacking it at once leaves it.
TEST(PackedNode, ASteppedPackAndUnpackGoASliceAStepAndMatchTheWholeOnes)
{
    CNodePtr const list = packedItems(50);
    // This walk unpacks the items of list, while those of atOnce stay packed. The equal bytes
    // below thus also show that loose and packed items are written alike.
    QString const before = outline(*list);
    CNodePtr const atOnce = packedItems(50);
    ASSERT_TRUE(atOnce->pack());

    NSerialize::CSteppedPack pack(list);
    int steps = 1;
    // Seven steps cover 49 of the 51 children, so the list turns packed in the eighth. Packing and
    // freeing make 102 in all, which at 7 a step takes 14 full steps and a last one of 4.
    for (; !pack.packMore(7); ++steps)
        EXPECT_EQ(list->isPacked(), steps > 7) << "the children stay until the last slice";
    EXPECT_EQ(steps, 15) << "51 packed, then freed, 7 a step";
    ASSERT_TRUE(list->isPacked());
    EXPECT_EQ(QByteArray(list->packed().data(), list->packed().size()),
        QByteArray(atOnce->packed().data(), atOnce->packed().size()));

    NSerialize::CSteppedUnpack unpack(list);
    // 51 children at 10 a step take six calls. The last returns true but leaves the list packed:
    // finish() makes the switch.
    for (steps = 1; !unpack.unpackMore(10); ++steps)
        EXPECT_TRUE(list->isPacked()) << "packed until finish()";
    EXPECT_EQ(steps, 6);
    unpack.finish();
    EXPECT_FALSE(list->isPacked());
    // Has to precede the outline, whose walk would unpack the items.
    EXPECT_TRUE(list->at(0)->isPacked()) << "an item keeps its own block";
    EXPECT_FALSE(list->last()->isPacked()) << "a childless node has none";
    EXPECT_EQ(outline(*list), before);
}

// A block of megabytes is made in parts: joined, they are the bytes one
// block packed at once holds.
TEST(PackedNode, ASteppedPackOfManyMegabytesMatchesTheWholeOne)
{
    auto const longItems = [] {
        CNodePtr const list = tagged(QStringLiteral("contacts"));
        for (int index = 0; index < 3000; ++index) {
            // These letters take two bytes each in UTF-16 and UTF-8 alike: 3000 notes of 2000 come
            // to 12,000,000 bytes, past the 8,388,608 asserted below. The index at the end tells
            // apart notes that share a letter.
            QString const note = QString(2000, QChar(0x0410 + index % 32)) + QString::number(index);
            CNodePtr const item
                = list->append(holding(QStringLiteral("contact"), { tagged(QStringLiteral("note"), note) }));
            EXPECT_TRUE(item->pack());
        }
        return list;
    };
    CNodePtr const list = longItems();
    CNodePtr const atOnce = longItems();
    ASSERT_TRUE(atOnce->pack());
    ASSERT_GT(atOnce->packed().size(), 8 * 1024 * 1024) << "more than two parts";

    NSerialize::CSteppedPack pack(list);
    while (!pack.packMore(500)) { }
    ASSERT_TRUE(list->isPacked());
    EXPECT_TRUE(QByteArray(list->packed().data(), list->packed().size())
        == QByteArray(atOnce->packed().data(), atOnce->packed().size()));
}

// A node held outside the list, or a walk dropped midway, leaves the list
// as it was.
TEST(PackedNode, ASteppedPackRefusedOrDroppedLeavesTheListWhole)
{
    CNodePtr const list = packedItems(20);
    QString const before = outline(*list);
    {
        // Index 12 falls in the second slice of ten, so the first step passes and the refusal
        // comes with work already begun.
        CNodePtr const held = list->at(12);
        NSerialize::CSteppedPack pack(list);
        EXPECT_FALSE(pack.packMore(10));
        // True means there is no more to do, not that the list was packed. isPacked() tells the
        // two apart.
        EXPECT_TRUE(pack.packMore(10)) << "refused at the held node";
        EXPECT_FALSE(list->isPacked());
    }
    {
        NSerialize::CSteppedPack dropped(list);
        EXPECT_FALSE(dropped.packMore(10));
    }
    EXPECT_FALSE(list->isPacked());
    EXPECT_EQ(outline(*list), before);

    ASSERT_TRUE(list->pack());
    {
        // Goes out of scope without finish(), so the list must still hold its block. That is
        // checked before outline() unpacks it.
        NSerialize::CSteppedUnpack dropped(list);
        EXPECT_FALSE(dropped.unpackMore(5));
    }
    EXPECT_TRUE(list->isPacked());
    EXPECT_EQ(outline(*list), before);
}

} // namespace
