#include <weftline/serialize/steppedpack.h>

#include "packedtree.h"
#include "slicedfree.h"

#include <weftline/reference/asserter.h>

#include <algorithm>
#include <utility>

namespace NSerialize {

CSteppedUnpack::CSteppedUnpack(CNodePtr a_list)
    : m_list(std::move(a_list))
{
}

void CSteppedUnpack::start()
{
    m_started = true;
    m_bytes = m_list->packed();
    if (m_bytes.isEmpty())
        return;
    m_reader = std::make_unique<CPackedReader>(m_bytes);
    m_children.reserve(m_reader->topCount());
    m_more = m_reader->next();
}

// Dropped midway, the children made go as a walk would have freed them.
CSteppedUnpack::~CSteppedUnpack()
{
    freeInSlices(std::move(m_children));
}

bool CSteppedUnpack::unpackMore(size_t a_count)
{
    if (!m_started)
        start();
    for (size_t made = 0; m_more && made < a_count; ++made)
        m_children.append(readPackedChild(*m_reader, m_bytes, m_more));
    return !m_more;
}

void CSteppedUnpack::finish()
{
    if (!m_started)
        start();
    ZYL_ASSERT(!m_more);
    // A list that was not packed keeps its children.
    if (m_bytes.isEmpty())
        return;
    m_list->adoptChildren(std::move(m_children));
    // The block goes as the list lets it go: the walk after holds the
    // children alone.
    m_reader.reset();
    m_bytes = CPackedBytes();
}

CSteppedPack::CSteppedPack(CNodePtr a_list)
    : m_list(std::move(a_list))
{
    if (!m_list->isPacked())
        packCount(m_list->size(), openChunk());
}

QByteArray& CSteppedPack::openChunk()
{
    return openPackChunk(m_chunks);
}

// Dropped once the block is in, the children left go a slice a turn.
CSteppedPack::~CSteppedPack()
{
    freeInSlices(std::move(m_packed));
}

bool CSteppedPack::packMore(size_t a_count)
{
    if (m_packed.isEmpty() && !m_list->isPacked() && !m_refused) {
        CNode::Children const& children = m_list->children();
        int const end = m_next + int(std::min(size_t(children.size() - m_next), a_count));
        a_count -= size_t(end - m_next);
        for (; !m_refused && m_next < end; ++m_next)
            m_refused = !packChild(children.at(m_next), openChunk());
        if (m_refused)
            return true;
        if (m_next < children.size())
            return false;
        if (!children.isEmpty())
            m_packed = m_list->adoptPacked(CPackedBytes::joined(m_chunks));
        m_chunks.clear();
    }
    // The nodes of a whole list took as long to free as to pack.
    m_packed.resize(m_packed.size() - int(std::min(size_t(m_packed.size()), a_count)));
    return m_packed.isEmpty();
}

} // namespace NSerialize
