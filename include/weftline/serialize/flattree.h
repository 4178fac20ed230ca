#pragma once

#include <weftline/serialize/node.h>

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
};

// A tree's nodes in document order, taken at once: an immutable copy that a
// writer on another thread may read while the tree goes on changing. It
// costs one entry per node and no copy of any text.
class CFlatTree
{
public:
    // Empty for a null root.
    explicit CFlatTree(CNodePtr const& a_root);

    bool isEmpty() const { return m_nodes.empty(); }
    std::vector<FlatNode> const& nodes() const { return m_nodes; }

    // Appends a childless node as the root's last child; a tree without a
    // root is left as it is.
    void appendToRoot(QString const& a_tag, QString const& a_text);

private:
    void add(CNode const& a_node, int a_depth);

    std::vector<FlatNode> m_nodes;
};

} // namespace NSerialize
