#include <weftline/serialize/node.h>

#include "packedtree.h"

#include <weftline/reference/asserter.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace NSerialize {

namespace {
// Most nodes hold a few children: up to this many they grow a slot at a
// time and carry no spare room, which doubling left in nearly every node of
// a large list's tree. Longer lists double as before.
constexpr int kExactGrowth = 8;
// An item of a list packs into a few hundred bytes.
constexpr int kPackBuffer = 1024;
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

CNode::CNode(QString const& a_tag, QString const& a_text, CPackedBytes const& a_subtree)
    : m_tag(a_tag)
    , m_text(a_text)
    , m_packed(a_subtree)
{
    ZYL_ASSERT(!m_tag.isEmpty());
}

CNode::Children const& CNode::children() const
{
    return unpacked();
}

CNode::iterator CNode::begin()
{
    return unpacked().begin();
}

CNode::iterator CNode::end()
{
    return unpacked().end();
}

int CNode::size() const
{
    return isPacked() ? CPackedReader(m_packed).topCount() : m_children.size();
}

CNode::iterator CNode::erase(iterator a_first, iterator a_last)
{
    return unpacked().erase(a_first, a_last);
}

void CNode::clear()
{
    m_packed = CPackedBytes();
    m_children.clear();
}

void CNode::reserve(int a_size)
{
    unpacked().reserve(a_size);
}

CNodePtr CNode::append(CNodePtr const& a_node)
{
    if (!a_node)
        return CNodePtr();
    ZYL_ASSERT(!a_node->tag().isEmpty());
    Children& children = unpacked();
    if (children.size() < kExactGrowth && children.size() == children.capacity())
        children.reserve(children.size() + 1);
    children.append(a_node);
    return a_node;
}

CNodePtr CNode::append(QString const& a_tag, QString const& a_text)
{
    return append(std::make_shared<CNode>(a_tag, a_text));
}

int CNode::remove(QString const& a_tag)
{
    Children& children = unpacked();
    auto const tail = std::remove_if(
        children.begin(), children.end(), [&a_tag](CNodePtr const& a_child) { return a_child->m_tag == a_tag; });
    int const removed = int(children.end() - tail);
    children.erase(tail, children.end());
    return removed;
}

CNodePtr CNode::value(QString const& a_tag) const
{
    for (CNodePtr const& child : children()) {
        if (child->m_tag == a_tag)
            return child;
    }
    return CNodePtr();
}

QString CNode::childText(QString const& a_tag) const
{
    if (!isPacked()) {
        CNodePtr const child = value(a_tag);
        return child ? child->m_text : QString();
    }
    for (CPackedReader reader(m_packed); reader.next();) {
        if (reader.depth() == 1 && reader.tag() == a_tag)
            return reader.text();
    }
    return QString();
}

bool CNode::pack()
{
    return pack(CPackedBytes());
}

bool CNode::pack(CPackedBytes const& a_previous)
{
    if (isPacked())
        return true;
    if (m_children.isEmpty())
        return false;
    // Made in a buffer kept for the thread (its capacity reserved, so that
    // emptying keeps it), then copied once at its size.
    thread_local QByteArray buffer = [] {
        QByteArray reserved;
        reserved.reserve(kPackBuffer);
        return reserved;
    }();
    buffer.resize(0);
    if (!packChildren(m_children, buffer))
        return false;
    bool const unchanged = !a_previous.isEmpty() && a_previous.size() == buffer.size()
        && std::memcmp(a_previous.data(), buffer.constData(), size_t(buffer.size())) == 0;
    m_packed = unchanged ? a_previous : CPackedBytes(buffer.constData(), buffer.size());
    m_children = Children();
    return true;
}

CNode::Children& CNode::unpacked() const
{
    if (!isPacked())
        return m_children;
    CPackedReader reader(m_packed);
    m_children.reserve(reader.topCount());
    for (bool more = reader.next(); more;)
        m_children.append(readPackedChild(reader, m_packed, more));
    m_packed = CPackedBytes();
    return m_children;
}

void CNode::adoptChildren(Children a_children)
{
    m_packed = CPackedBytes();
    m_children = std::move(a_children);
}

CNode::Children CNode::adoptPacked(CPackedBytes const& a_packed)
{
    m_packed = a_packed;
    return std::exchange(m_children, Children());
}

} // namespace NSerialize
