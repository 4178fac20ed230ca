#pragma once

#include <weftline/serialize/node.h>
#include <weftline/serialize/packedbytes.h>

#include <QString>

#include <vector>

namespace NSerialize {

// One node of a flat tree: its tag and text, shared with the tree it was
// taken from, and how deep it lies (the root at 0).
struct FlatNode
{
    QString tag;
    QString text;
    int depth = 0;
    // An empty string value, written so that it reads back empty, not null.
    bool emptyText = false;
    // A packed node's subtree, shared with the node and read as it is: its
    // nodes follow this one, before the next entry.
    CPackedBytes packed;
};

// A tree's nodes in document order, taken at once: an immutable copy that a
// writer on another thread may read while the tree goes on changing. It
// costs one entry per node, or per packed subtree, and no copy of any text
// or packed bytes.
class CFlatTree
{
public:
    // Empty for a null root.
    explicit CFlatTree(CNodePtr const& a_root);

    bool isEmpty() const { return m_nodes.empty(); }
    std::vector<FlatNode> const& nodes() const { return m_nodes; }

    // Appends a childless node as the root's last child; a tree without a
    // root is left as it is. The first three appended take no copy of the
    // nodes.
    void appendToRoot(QString const& a_tag, QString const& a_text);

private:
    friend class CFlatTreeBuilder;
    CFlatTree() = default;

    std::vector<FlatNode> m_nodes;
};

// A flat tree taken a slice at a time, for a tree too large for one turn of
// the GUI thread: the tree must not change until the last slice. Its nodes
// are counted first, so that the flat tree is allocated once.
class CFlatTreeBuilder
{
public:
    // A null root gives an empty tree.
    explicit CFlatTreeBuilder(CNodePtr const& a_root);

    // Takes about a_count more nodes; true when the flat tree is complete.
    bool addMore(size_t a_count);
    // The complete flat tree, taken out.
    CFlatTree take();

private:
    struct Frame
    {
        CNodePtr node;
        int next = 0;
    };
    enum Phase
    {
        Counting,
        Adding,
        Done,
    };

    template <class Visit> bool walk(size_t& a_budget, Visit const& a_visit);
    void pushOpen(CNodePtr const& a_node);
    void add(CNode const& a_node, int a_depth);

    CNodePtr m_root;
    Phase m_phase = Counting;
    std::vector<Frame> m_stack;
    size_t m_count = 0;
    CFlatTree m_tree;
};

} // namespace NSerialize
