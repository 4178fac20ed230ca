/*
 * Steps through a flat tree in document order and opens packed entries on the way. A packed entry
 * comes first itself, then next() serves the nodes of its reader until that runs out.
 */
#include <weftline/serialize/flatcursor.h>

#include "emptytext.h"
#include "packedtree.h"

namespace NSerialize {

CFlatCursor::CFlatCursor(CFlatTree const& a_tree)
    : m_nodes(a_tree.nodes())
{
}

CFlatCursor::~CFlatCursor() = default;

bool CFlatCursor::next()
{
    if (m_reader) {
        if (m_reader->next()) {
            m_read.tag = m_reader->tag();
            m_read.text = m_reader->text();
            // Reader depths start at 1: children of a packed node at depth 2 come out at 3.
            m_read.depth = m_packedDepth + m_reader->depth();
            m_hasChildren = m_reader->childCount() > 0;
            m_read.emptyText = marksEmptyText(m_read.tag, m_read.text, m_hasChildren);
            m_node = &m_read;
            return true;
        }
        m_reader.reset();
    }
    if (m_at == m_nodes.size())
        return false;
    m_node = &m_nodes[m_at++];
    if (!m_node->packed.isEmpty()) {
        m_reader = std::make_unique<CPackedReader>(m_node->packed);
        m_packedDepth = m_node->depth;
        m_hasChildren = true;
    } else {
        // In document order a node's first child follows it directly, one level deeper.
        m_hasChildren = m_at < m_nodes.size() && m_nodes[m_at].depth > m_node->depth;
    }
    return true;
}

} // namespace NSerialize
