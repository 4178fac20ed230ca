#include <weftline/serialize/packedsplice.h>

#include "packedlistreader.h"
#include "packedtree.h"

#include <stdexcept>
#include <utility>

namespace NSerialize {

CPackedSplice::CPackedSplice(CNodePtr a_list, QString const& a_itemTag, QString const& a_idTag, QSet<QString> a_ids)
    : m_list(std::move(a_list))
    , m_bytes(m_list->packed())
    , m_itemTag(a_itemTag)
    , m_ids(std::move(a_ids))
    , m_picked(std::make_shared<CNode>(m_list->tag()))
{
    // With no id to pick, the list is left as it is.
    if (m_bytes.isEmpty() || m_ids.isEmpty())
        return;
    m_reader = std::make_unique<CPackedListReader>(m_bytes, a_itemTag, a_idTag);
}

CPackedSplice::~CPackedSplice() = default;

bool CPackedSplice::pickMore(size_t a_count)
{
    CPackedListReader::Child child;
    for (size_t read = 0; read < a_count && m_reader && m_reader->next(child); ++read) {
        if (!child.isItem || !m_ids.contains(child.id)) {
            keepBytes(child.from, child.to);
            continue;
        }
        CNodePtr const item = child.hasChildren ? std::make_shared<CNode>(m_itemTag, child.text,
                                  CPackedBytes(m_bytes.data() + child.subtree, child.to - child.subtree))
                                                : std::make_shared<CNode>(m_itemTag, child.text);
        m_picked->append(item);
        m_pickedIds.push_back(child.id);
        m_slots.push_back({ child.from, child.to, true, item });
    }
    if (m_reader && m_reader->atEnd())
        m_reader.reset();
    return !m_reader;
}

void CPackedSplice::keepBytes(int a_from, int a_to)
{
    ++m_keptCount;
    if (!m_slots.empty() && !m_slots.back().picked && m_slots.back().to == a_from) {
        m_slots.back().to = a_to;
        return;
    }
    m_slots.push_back({ a_from, a_to, false, {} });
}

QByteArray& CPackedSplice::openChunk()
{
    return openPackChunk(m_chunks);
}

bool CPackedSplice::spliceMore(size_t a_count)
{
    if (!m_splicing) {
        m_splicing = true;
        packCount(m_keptCount + m_picked->size(), openChunk());
    }
    CNode::Children const& picked = m_picked->children();
    for (; a_count > 0 && m_nextSlot < m_slots.size(); --a_count, ++m_nextSlot) {
        Slot const& slot = m_slots[m_nextSlot];
        if (!slot.picked) {
            openChunk().append(m_bytes.data() + slot.from, slot.to - slot.from);
            continue;
        }
        // An item the walk removed has no place any more.
        if (m_nextPicked < picked.size() && slot.item.lock() == picked.at(m_nextPicked)) {
            if (!packChild(picked.at(m_nextPicked), openChunk()))
                throw std::logic_error("a picked item is held outside the list");
            ++m_nextPicked;
        }
    }
    for (; a_count > 0 && m_nextPicked < picked.size(); --a_count, ++m_nextPicked) {
        if (!packChild(picked.at(m_nextPicked), openChunk()))
            throw std::logic_error("a picked item is held outside the list");
    }
    if (m_nextSlot < m_slots.size() || m_nextPicked < picked.size())
        return false;
    // A list left with no child holds none, as a list packed whole does.
    if (m_keptCount + picked.size() == 0)
        m_list->adoptChildren({});
    else
        m_list->adoptPacked(CPackedBytes::joined(m_chunks));
    m_chunks.clear();
    return true;
}

} // namespace NSerialize
