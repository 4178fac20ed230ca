/*
 * Checks CNode, a tree node with a tag, a text and an ordered list of shared children. Nodes are
 * built through append, which accepts a finished node or a tag with its text and returns the
 * child, and are read back by position, by tag or by iteration. An empty tag is allowed only on a
 * default-built node; the other constructors and append reject it through an assertion, whose text
 * the tests inspect.
 */
#include <weftline/serialize/node.h>

#include "support/assertion.h"

#include <QStringList>

#include <gtest/gtest.h>

using NSerialize::CNode;
using NSerialize::CNodePtr;

namespace {

QStringList tagsOf(CNode const& a_node)
{
    QStringList tags;
    for (CNodePtr const& child : a_node)
        tags << child->tag();
    return tags;
}

} // namespace

TEST(SerializeNode, DefaultNodeHasEmptyTagAndNoChildren)
{
    CNode node;
    EXPECT_TRUE(node.tag().isEmpty());
    EXPECT_TRUE(node.text().isEmpty());
    EXPECT_EQ(node.size(), 0);
}

TEST(SerializeNode, TagConstructorLeavesTextNull)
{
    CNode node("PC");
    EXPECT_EQ(node.tag(), "PC");
    // isNull is stricter than isEmpty: a text that was never given stays distinct from an empty
    // one.
    EXPECT_TRUE(node.text().isNull());
}

TEST(SerializeNode, TagAndTextConstructorKeepsBoth)
{
    CNode node("S", "abc");
    EXPECT_EQ(node.tag(), "S");
    EXPECT_EQ(node.text(), "abc");
}

TEST(SerializeNode, EmptyTagFailsAssertion)
{
    // The braces matter: with parentheses the line would declare a function and construct nothing.
    EXPECT_NE(
        failedAssertion([] { CNode node { QString() }; }).find("assert \"!m_tag.isEmpty()\" at serialize/node.cpp@"),
        std::string::npos);
    EXPECT_NE(failedAssertion([] { CNode node(QString(), "x"); }).find("\"!m_tag.isEmpty()\""), std::string::npos);
}

TEST(SerializeNode, AppendNullAddsNothing)
{
    CNode node("root");
    EXPECT_EQ(node.append(CNodePtr()), nullptr);
    EXPECT_EQ(node.size(), 0);
}

TEST(SerializeNode, AppendNodeWithEmptyTagFailsAndAddsNothing)
{
    CNode node("root");
    // The default constructor is the way to get a node without a tag past construction, so append
    // has to check again.
    std::string const text = failedAssertion([&node] { node.append(std::make_shared<CNode>()); });
    EXPECT_NE(text.find("\"!a_node->tag().isEmpty()\""), std::string::npos) << text;
    EXPECT_EQ(node.size(), 0);
}

TEST(SerializeNode, AppendByTagAndTextFailsOnEmptyTag)
{
    CNode node("root");
    // The failing condition names m_tag, so it is the child's own constructor that refuses, before
    // the parent is touched.
    EXPECT_NE(
        failedAssertion([&node] { node.append(QString(), "x"); }).find("\"!m_tag.isEmpty()\""), std::string::npos);
    EXPECT_EQ(node.size(), 0);
}

TEST(SerializeNode, AppendKeepsOrderAndReturnsTheChild)
{
    CNode node("root");
    CNodePtr first = node.append("a", "1");
    CNodePtr second = node.append(std::make_shared<CNode>("b"));
    ASSERT_EQ(node.size(), 2);
    EXPECT_EQ(node.at(0), first);
    EXPECT_EQ(node.at(1), second);
    EXPECT_EQ(first->text(), "1");
}

TEST(SerializeNode, RemoveTakesEveryChildOfTheTagAndKeepsTheOthersInOrder)
{
    CNode node("root");
    // The matches sit first, in the middle and between others, so skipping an element after a
    // removal would show in the count or the order.
    for (char const* tag : { "x", "a", "x", "b", "x", "c" })
        node.append(tag, QString());
    EXPECT_EQ(node.remove("x"), 3);
    EXPECT_EQ(tagsOf(node), QStringList({ "a", "b", "c" }));
    EXPECT_EQ(node.remove("absent"), 0);
    // Tags are compared with regard to case, so "A" does not remove "a".
    EXPECT_EQ(node.remove("A"), 0);
    EXPECT_EQ(node.size(), 3);
}

TEST(SerializeNode, ValueGivesTheFirstChildOfTheTag)
{
    CNode node("root");
    node.append("k", "first");
    node.append("k", "second");
    ASSERT_NE(node.value("k"), nullptr);
    EXPECT_EQ(node.value("k")->text(), "first");
    EXPECT_EQ(node.value("K"), nullptr);
}

TEST(SerializeNode, CopySharesTheChildren)
{
    CNode node("root", "t");
    CNodePtr child = node.append("c", "1");
    // The copy is shallow: it has its own tag, text and list, but a change made to a child through
    // one node is seen through the other.
    CNode copy = node;
    EXPECT_EQ(copy.tag(), "root");
    EXPECT_EQ(copy.text(), "t");
    ASSERT_EQ(copy.size(), 1);
    EXPECT_EQ(copy.at(0), child);
}

// A large list's tree is mostly nodes of a few children: they take no spare
// room, while a long list still doubles, so that appending stays linear.
TEST(SerializeNode, ASmallNodeTakesNoSpareRoomAndALongListDoubles)
{
    CNode node("root");
    for (int i = 1; i <= 8; ++i) {
        node.append("c", QString());
        // Up to eight children the capacity equals the size, so each append reallocates; that is
        // cheap at this length.
        EXPECT_EQ(node.capacity(), i);
    }
    int grows = 0;
    int capacity = node.capacity();
    for (int i = 0; i < 100000; ++i) {
        node.append("c", QString());
        if (node.capacity() != capacity) {
            ++grows;
            capacity = node.capacity();
        }
    }
    // Doubling from 8 covers all 100008 children after 14 growths, as 8 * 2^14 = 131072. The limit
    // of 40 leaves room for a smaller factor, but growth by a fixed small step would need
    // thousands.
    EXPECT_LT(grows, 40);
}
