#include <weftline/serialize/node.h>

#include <weftline/reference/asserter.h>

#include <algorithm>

namespace NSerialize {

namespace {
// Most nodes hold a few children: up to this many they grow a slot at a
// time and carry no spare room, which doubling left in nearly every node of
// a large list's tree. Longer lists double as before.
constexpr int kExactGrowth = 8;
} // namespace

CNode::CNode() = default;

CNode::CNode(QString const& a_tag)
    : m_tag(a_tag)
{
    ZYL_ASSERT(!m_tag.isEmpty());
}

CNode::CNode(QString const& a_tag, QString const& a_text)
    : m_tag(a_tag)
    , m_text(a_text)
{
    ZYL_ASSERT(!m_tag.isEmpty());
}

CNodePtr CNode::append(CNodePtr const& a_node)
{
    if (!a_node)
        return CNodePtr();
    ZYL_ASSERT(!a_node->tag().isEmpty());
    if (size() < kExactGrowth && size() == capacity())
        reserve(size() + 1);
    QVector<CNodePtr>::append(a_node);
    return a_node;
}

CNodePtr CNode::append(QString const& a_tag, QString const& a_text)
{
    return append(std::make_shared<CNode>(a_tag, a_text));
}

int CNode::remove(QString const& a_tag)
{
    auto const tail
        = std::remove_if(begin(), end(), [&a_tag](CNodePtr const& a_child) { return a_child->m_tag == a_tag; });
    int const removed = int(end() - tail);
    erase(tail, end());
    return removed;
}

CNodePtr CNode::value(QString const& a_tag) const
{
    for (CNodePtr const& child : *this) {
        if (child->m_tag == a_tag)
            return child;
    }
    return CNodePtr();
}

} // namespace NSerialize
