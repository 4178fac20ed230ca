// The streamed text of a tree against the DOM's own, byte for byte.
#include <weftline/serialize/xmlstream.h>

#include <weftline/serialize/xml.h>

#include <QBuffer>
#include <QDomDocument>

#include <gtest/gtest.h>

#include <vector>

using NSerialize::CFlatTree;
using NSerialize::CNode;
using NSerialize::CNodePtr;
using NSerialize::FlatNode;

namespace {

// Makes a node without children. A null QString and an empty one are different inputs here, and
// the tests use both.
CNodePtr leaf(QString const& a_tag, QString const& a_text)
{
    return std::make_shared<CNode>(a_tag, a_text);
}

// Makes a node and appends the children in the order given. The nodes are shared and not copied,
// so a later change to a child shows in the tree.
CNodePtr parent(QString const& a_tag, QString const& a_text, std::initializer_list<CNodePtr> a_children)
{
    CNodePtr const made = leaf(a_tag, a_text);
    for (CNodePtr const& child : a_children)
        made->append(child);
    return made;
}

QByteArray streamed(CFlatTree const& a_tree)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // EXPECT and not ASSERT, because the function returns a value.
    EXPECT_TRUE(NSerialize::writeXml(buffer, a_tree));
    return buffer.data();
}

QByteArray byDom(CNodePtr const& a_root)
{
    // The indent of 1 is the layout that the stream writer has to match, so this text is the
    // reference for most comparisons here.
    return NSerialize::toXml(a_root).toByteArray(1);
}

// Refuses every byte after the first a_room.
class CFullDevice : public QIODevice
{
public:
    explicit CFullDevice(qint64 a_room)
        : m_room(a_room)
    {
        // Opened at once, so the device can be passed to the writer without a further step.
        open(QIODevice::WriteOnly);
    }

protected:
    // Reading always fails; QIODevice requires the override, and the device is open for writing
    // only.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(char const*, qint64 a_size) override
    {
        // May take less than it is offered. With 10 bytes of room and 15 offered it takes 10 and
        // returns 10, and the next write finds no room and returns -1.
        qint64 const taken = std::min(a_size, m_room);
        m_room -= taken;
        return taken > 0 ? taken : -1;
    }

private:
    // The bytes it will still take. It cannot fall below zero, because a write takes the smaller
    // of the size offered and this.
    qint64 m_room;
};

TEST(XmlStream, WritesWhatTheDomWritesForEveryKindOfText)
{
    // Texts in which the writer has to choose between escaping a character and leaving it: markup,
    // quotes, runs of "]]>" that overlap, line ends, control characters, characters outside the
    // basic plane, and halves of surrogate pairs that stand alone.
    QString const texts[] = {
        QStringLiteral("plain"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("quotes \" and ' stay"),
        QStringLiteral("<tag> & &amp; >"),
        QStringLiteral("]]> ]> ] ]>]]]>"),
        QStringLiteral("line\r\nbreak\ttab\n"),
        QString::fromUtf8("контроль \x01\x08\x0b\x1f\x7f"),
        QString::fromUtf8("Ёжик 😀 中文 \xef\xbf\xbd \xee\x80\x80"),
        QString(QChar(0xd83d)) + QStringLiteral("half") + QChar(0xde00),
        QStringLiteral(" "),
    };
    for (QString const& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // Puts the text on the root, on leaves and on a node with children, next to nodes with
        // null and with empty texts, because the layout around a text depends on what else the
        // element holds.
        CNodePtr const root = parent(QStringLiteral("zyl_account"), text,
            { leaf(QStringLiteral("caption"), text), parent(QStringLiteral("accounts"), QString(), {}),
                parent(QStringLiteral("S"), QString(""), {}), leaf(QStringLiteral("S"), QString()),
                parent(QStringLiteral("group"), text,
                    { parent(QStringLiteral("id"), QString(), { leaf(QStringLiteral("S"), QString("")) }),
                        leaf(QStringLiteral("S"), text), leaf(QStringLiteral("I"), QString("")) }),
                parent(QStringLiteral("contacts"), QString(),
                    { parent(QStringLiteral("contact"), QString(), { leaf(QStringLiteral("id"), text) }) }) });
        EXPECT_EQ(streamed(CFlatTree(root)), byDom(root));
        // xmlUtf8 is held to the DOM's string form converted to UTF-8, and the streamed bytes to
        // its byte form, so the two outputs are checked separately.
        EXPECT_EQ(NSerialize::xmlUtf8(CFlatTree(root)), NSerialize::toXml(root).toString(1).toUtf8());
    }
}

TEST(XmlStream, AddsTheRootsLastChildrenAndLeavesNoRootAlone)
{
    CNodePtr const root = parent(QStringLiteral("zyl_account"), QString(),
        { parent(QStringLiteral("groups"), QString(), { leaf(QStringLiteral("group"), QStringLiteral("g")) }) });
    // The flat tree is taken before the live root gets the same two children. Both must then give
    // the same text, so appendToRoot has to put its nodes last and directly under the root.
    CFlatTree tree(root);
    tree.appendToRoot(QStringLiteral("version"), QStringLiteral("17"));
    tree.appendToRoot(QStringLiteral("not_sync"), QString());
    root->append(QStringLiteral("version"), QStringLiteral("17"));
    root->append(QStringLiteral("not_sync"), QString());
    EXPECT_EQ(streamed(tree), byDom(root));

    // With no root there is nothing to append to: the tree stays empty and writes no bytes at all.
    CFlatTree none(nullptr);
    none.appendToRoot(QStringLiteral("version"), QStringLiteral("17"));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(streamed(none), QByteArray());
    EXPECT_EQ(streamed(CFlatTree(leaf(QStringLiteral("groups"), QString()))),
        byDom(leaf(QStringLiteral("groups"), QString())));
}

// Far more text than one part, with non-ASCII text at every boundary.
TEST(XmlStream, ALargeTreeComesOutWholeAndARefusalEndsIt)
{
    CNodePtr const contacts = leaf(QStringLiteral("contacts"), QString());
    // The growing index changes the length of the records, so the boundaries between parts do not
    // fall at one fixed place in a record.
    for (int index = 0; index < 5000; ++index) {
        contacts->append(parent(QStringLiteral("contact"), QString(),
            { leaf(QStringLiteral("id"), QString::number(index)),
                leaf(QStringLiteral("caption"), QString::fromUtf8("Пётр 😀 <%1>").arg(index)) }));
    }
    CNodePtr const root = parent(QStringLiteral("zyl_account"), QString(), { contacts });
    CFlatTree const tree(root);
    QByteArray const whole = byDom(root);
    // Guards the test itself: the text must be longer than 131072 bytes, or it would not be cut
    // into enough parts to prove anything.
    ASSERT_GT(whole.size(), 4 * (1 << 15));
    EXPECT_EQ(streamed(tree), whole);
    EXPECT_EQ(NSerialize::xmlUtf8(tree), NSerialize::toXml(root).toString(1).toUtf8());

    // Asked for one at a time, the parts are a few kilobytes each and add
    // up to the whole; the end stays the end.
    NSerialize::CXmlParts parts(tree);
    QByteArray joined;
    int count = 0;
    // The end is a null string, so the loop asks isNull(). An empty part would not end it.
    for (QString part = parts.next(); !part.isNull(); part = parts.next(), ++count) {
        // Counts UTF-16 units, not bytes: a part must stay below 65536 of them.
        EXPECT_LT(part.size(), 2 * (1 << 15));
        // Parts are converted one by one, so a cut between the two halves of a surrogate pair
        // would garble the emoji in the captions and fail the comparison below.
        joined += part.toUtf8();
    }
    EXPECT_GT(count, 4);
    EXPECT_EQ(joined, whole);
    // Asking again after the end must not start over or give a piece of the text.
    EXPECT_TRUE(parts.next().isNull());

    // Room for half of the text, so the refusal comes in the middle of the writing and not at the
    // first byte.
    CFullDevice full(whole.size() / 2);
    EXPECT_FALSE(NSerialize::writeXml(full, tree));
}

TEST(FlatTree, KeepsTheTreeAsItWasWhenTaken)
{
    CNodePtr const live = parent(QStringLiteral("zyl_account"), QString(),
        { leaf(QStringLiteral("caption"), QStringLiteral("Я")), leaf(QStringLiteral("groups"), QString()) });
    CFlatTree const copy(live);
    QByteArray const before = byDom(live);
    // Three kinds of change to the live tree: a new text, a child under a node that had none, and
    // a new child of the root. None of them may reach the copy.
    live->value(QStringLiteral("caption"))->setText(QStringLiteral("Ты"));
    live->value(QStringLiteral("groups"))->append(QStringLiteral("group"), QStringLiteral("Друзья"));
    live->append(QStringLiteral("accounts"), QString());
    EXPECT_EQ(streamed(copy), before);
}

// A tree taken a slice at a time comes out as one taken at once, whatever
// the slice; each slice but the last leaves it unfinished.
TEST(FlatTree, ABuilderTakesTheSameTreeAtAnySlice)
{
    CNodePtr const root = parent(QStringLiteral("zyl_account"), QStringLiteral("r"),
        { leaf(QStringLiteral("caption"), QStringLiteral("Я")), parent(QStringLiteral("groups"), QString(), {}),
            parent(QStringLiteral("contacts"), QString(),
                { parent(QStringLiteral("contact"), QString(),
                      { leaf(QStringLiteral("id"), QStringLiteral("1")),
                          parent(QStringLiteral("groups"), QString(), { leaf(QStringLiteral("id"), QString("")) }) }),
                    leaf(QStringLiteral("contact"), QString()) }),
            leaf(QStringLiteral("status"), QStringLiteral("online")) });
    QByteArray const whole = streamed(CFlatTree(root));
    // Checks the size that the call counts below rest on: ten nodes, of which nine are past the
    // root.
    ASSERT_EQ(CFlatTree(root).nodes().size(), 10u);
    // The nodes past the root are counted, then added: both count.
    struct Case
    {
        size_t slice;
        size_t calls;
    } const cases[] = { { 1, 18 }, { 2, 9 }, { 3, 6 }, { 9, 2 }, { 18, 1 }, { 100, 1 } };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.slice);
        NSerialize::CFlatTreeBuilder builder(root);
        // Starts at 1 because the loop counts only the calls that return false. With a slice of 1
        // there are 17 of those and one last call that returns true.
        size_t calls = 1;
        while (!builder.addMore(c.slice))
            ++calls;
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(streamed(builder.take()), whole);
    }
    NSerialize::CFlatTreeBuilder none(nullptr);
    // A null root has no nodes to count or add, so the first call already reports the end.
    EXPECT_TRUE(none.addMore(1));
    EXPECT_TRUE(none.take().isEmpty());
}

// Packs every node at the depth (the root at 0) that has children.
void packAt(CNodePtr const& a_node, int a_depth)
{
    if (a_depth == 0) {
        a_node->pack();
        return;
    }
    for (CNodePtr const& child : *a_node)
        packAt(child, a_depth - 1);
}

// Every node at the depth that has children is packed.
bool packedAt(CNodePtr const& a_node, int a_depth)
{
    // A node without children passes unpacked.
    if (a_depth == 0)
        return a_node->isEmpty() || a_node->isPacked();
    for (CNodePtr const& child : *a_node) {
        if (!packedAt(child, a_depth - 1))
            return false;
    }
    return true;
}

// Packed subtrees are taken as their bytes, written as their nodes would be,
// packed within packed ones too, and stay packed.
TEST(FlatTree, WritesPackedSubtreesAsTheirNodes)
{
    QString const text = QString::fromUtf8("Пётр 😀 <&> ]]>");
    // Builds a new tree on each call, because packing changes the tree and a case must not start
    // with the packing of the one before.
    auto const make = [&text] {
        return parent(QStringLiteral("zyl_account"), QString(),
            { parent(QStringLiteral("contacts"), QString(),
                  { parent(QStringLiteral("contact"), QString(),
                        { leaf(QStringLiteral("id"), QStringLiteral("1")), leaf(QStringLiteral("S"), QString("")),
                            leaf(QStringLiteral("S"), QString()),
                            parent(QStringLiteral("pcard"), text, { leaf(QStringLiteral("I"), QString("")) }),
                            parent(QStringLiteral("groups"), QString(), {}) }),
                      parent(QStringLiteral("contact"), text, { leaf(QStringLiteral("caption"), text) }) }),
                leaf(QStringLiteral("status"), QStringLiteral("online")) });
    };
    CNodePtr const plain = make();
    QByteArray const expected = byDom(plain);
    struct Case
    {
        char const* name;
        // The depths are packed in the order listed, the deeper one first. { 3, 2 } packs the
        // children of the items and then the items around them, which gives packed data inside
        // packed data.
        std::vector<int> depths;
    } const cases[] = {
        { "items", { 2 } },
        { "items' children, then items", { 3, 2 } },
        { "the lists", { 1 } },
        { "the root", { 0 } },
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        CNodePtr const root = make();
        for (int const depth : c.depths)
            packAt(root, depth);
        NSerialize::CFlatTreeBuilder builder(root);
        // A slice of one node, so the builder stops and resumes as often as it can around the
        // packed nodes.
        while (!builder.addMore(1)) { }
        CFlatTree tree = builder.take();
        // Uses the last depth in the list, the outermost one packed, so the walk down to it passes
        // only through nodes that were not packed.
        EXPECT_TRUE(packedAt(root, c.depths.back())) << "taking the tree unpacks nothing";
        // A packed subtree does not appear as separate nodes, so the list must be shorter than
        // that of the plain tree.
        EXPECT_LT(tree.nodes().size(), CFlatTree(plain).nodes().size());
        EXPECT_EQ(streamed(tree), expected);
        EXPECT_EQ(NSerialize::xmlUtf8(tree), NSerialize::toXml(plain).toString(1).toUtf8());
        // The constructor that takes the tree in one go must give the same text as the builder.
        EXPECT_EQ(streamed(CFlatTree(root)), expected);
        tree.appendToRoot(QStringLiteral("not_sync"), QString());
        plain->append(QStringLiteral("not_sync"), QString());
        EXPECT_EQ(streamed(tree), byDom(plain)) << "a mark after a packed last node";
        // The plain tree is shared by the cases, so the mark is taken off again. Left in place, it
        // would make the next case compare against a tree with one child too many.
        plain->remove(QStringLiteral("not_sync"));
    }
}

// The contact list's snapshot gets its format tag and two sync marks: a
// vector grown for them would copy every node of a large list once more.
TEST(FlatTree, TakesTheRootsMarksWithoutGrowing)
{
    CFlatTree tree(parent(QStringLiteral("zyl_account"), QString(), { leaf(QStringLiteral("caption"), QString()) }));
    // Remembers where the nodes are stored. A vector that grows moves to new storage, so an
    // unchanged address after three additions shows that the room was there from the start.
    FlatNode const* const nodes = tree.nodes().data();
    tree.appendToRoot(QStringLiteral("cl_format"), QStringLiteral("plain"));
    tree.appendToRoot(QStringLiteral("version"), QStringLiteral("17"));
    tree.appendToRoot(QStringLiteral("not_sync"), QString());
    EXPECT_EQ(tree.nodes().data(), nodes);
    // Two nodes from the tree and three marks.
    ASSERT_EQ(tree.nodes().size(), 5u);
    EXPECT_EQ(tree.nodes().back().tag, QStringLiteral("not_sync"));
    // The root has depth 0 and its children 1, so the mark belongs to the root and not to the
    // caption before it.
    EXPECT_EQ(tree.nodes().back().depth, 1);
}

} // namespace

// Texts of blanks come back from what the writer wrote, read as the files
// are read, on a node with children too.
TEST(XmlStream, TextsOfBlanksComeBackThroughTheFile)
{
    // Blanks that a reader could take for layout or drop: a space, a carriage return, mixes with
    // line breaks, and a no-break space.
    for (QString const& blank : { QStringLiteral(" "), QStringLiteral("\r"), QStringLiteral(" \r\n "),
             QStringLiteral("\n\r\t"), QString(QChar(0xA0)) }) {
        // Percent encoding makes the blanks visible in the trace; a space is shown as %20.
        SCOPED_TRACE(blank.toUtf8().toPercentEncoding().toStdString());
        auto root = std::make_shared<CNode>("root", QString());
        root->append("leaf", blank);
        // The harder case: this text stands in front of a child, where the layout of the writer
        // also goes, and the two must not be mixed up on reading.
        auto parent = std::make_shared<CNode>("parent", blank);
        parent->append("child", "x");
        root->append(parent);
        QByteArray const bytes = streamed(CFlatTree(root));
        QDomDocument document;
        // Loaded with setTreeContent, because the DOM parser alone drops texts of blanks.
        ASSERT_TRUE(NSerialize::setTreeContent(document, bytes));
        CNodePtr const back = NSerialize::fromXml(document);
        ASSERT_EQ(back->size(), 2) << bytes.toStdString();
        EXPECT_EQ(back->at(0)->text(), blank) << "a leaf";
        EXPECT_EQ(back->at(1)->text(), blank) << "a node with children\n" << bytes.toStdString();
    }
}
