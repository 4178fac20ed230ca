#include <weftline/serialize/flattree.h>

#include "emptytext.h"

namespace NSerialize {

namespace {

size_t countNodes(CNode const& a_node)
{
    size_t count = 1;
    for (CNodePtr const& child : a_node)
        count += countNodes(*child);
    return count;
}

} // namespace

CFlatTree::CFlatTree(CNodePtr const& a_root)
{
    if (!a_root)
        return;
    // Reserved exactly: a growing vector would hold two copies at once.
    m_nodes.reserve(countNodes(*a_root));
    add(*a_root, 0);
}

void CFlatTree::appendToRoot(QString const& a_tag, QString const& a_text)
{
    if (m_nodes.empty())
        return;
    m_nodes.push_back({ a_tag, a_text, 1, marksEmptyText(a_tag, a_text, false) });
}

void CFlatTree::add(CNode const& a_node, int a_depth)
{
    QString const tag = a_node.tag();
    QString const text = a_node.text();
    m_nodes.push_back({ tag, text, a_depth, marksEmptyText(tag, text, !a_node.isEmpty()) });
    for (CNodePtr const& child : a_node)
        add(*child, a_depth + 1);
}

} // namespace NSerialize
