#include <weftline/serialize/flattree.h>

#include "emptytext.h"

#include <limits>
#include <utility>

namespace NSerialize {

namespace {

// The format tag and the sync marks of the contact list's file.
constexpr size_t kRootMarksRoom = 3;

} // namespace

CFlatTree::CFlatTree(CNodePtr const& a_root)
{
    CFlatTreeBuilder builder(a_root);
    builder.addMore(std::numeric_limits<size_t>::max());
    m_nodes = builder.take().m_nodes;
}

void CFlatTree::appendToRoot(QString const& a_tag, QString const& a_text)
{
    if (m_nodes.empty())
        return;
    m_nodes.push_back({ a_tag, a_text, 1, marksEmptyText(a_tag, a_text, false), CPackedBytes() });
}

CFlatTreeBuilder::CFlatTreeBuilder(CNodePtr const& a_root)
    : m_root(a_root)
{
    if (!m_root) {
        m_phase = Done;
        return;
    }
    pushOpen(m_root);
    m_count = 1;
}

bool CFlatTreeBuilder::addMore(size_t a_count)
{
    size_t budget = a_count;
    if (m_phase == Counting) {
        if (!walk(budget, [this](CNode const&, int) { ++m_count; }))
            return false;
        // Reserved at once, with room for the marks appended to the root: a
        // growing vector would hold two copies at once.
        m_tree.m_nodes.reserve(m_count + kRootMarksRoom);
        add(*m_root, 0);
        pushOpen(m_root);
        m_phase = Adding;
    }
    if (m_phase == Adding) {
        if (!walk(budget, [this](CNode const& a_node, int a_depth) { add(a_node, a_depth); }))
            return false;
        m_root.reset();
        m_phase = Done;
    }
    return true;
}

CFlatTree CFlatTreeBuilder::take()
{
    return std::move(m_tree);
}

// Visits the nodes below the stack's in document order, a_budget of them
// at most; true when none is left.
template <class Visit> bool CFlatTreeBuilder::walk(size_t& a_budget, Visit const& a_visit)
{
    while (!m_stack.empty()) {
        Frame& top = m_stack.back();
        if (top.next == top.node->size()) {
            m_stack.pop_back();
            continue;
        }
        if (a_budget == 0)
            return false;
        --a_budget;
        CNodePtr const child = top.node->at(top.next++);
        a_visit(*child, int(m_stack.size()));
        pushOpen(child);
    }
    return true;
}

// A packed node's children are not walked: its entry holds them.
void CFlatTreeBuilder::pushOpen(CNodePtr const& a_node)
{
    if (!a_node->isEmpty() && !a_node->isPacked())
        m_stack.push_back({ a_node, 0 });
}

void CFlatTreeBuilder::add(CNode const& a_node, int a_depth)
{
    QString const tag = a_node.tag();
    QString const text = a_node.text();
    m_tree.m_nodes.push_back({ tag, text, a_depth, marksEmptyText(tag, text, !a_node.isEmpty()), a_node.packed() });
}

} // namespace NSerialize
