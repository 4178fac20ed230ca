#include <weftline/serialize/packedsplice.h>

#include "packedtags.h"
#include "packedtree.h"

#include <stdexcept>
#include <utility>

namespace NSerialize {

namespace {

// A tag known by number is always packed by number.
bool tagIs(CPackedReader const& a_reader, int a_number, QString const& a_tag)
{
    return a_number >= 0 ? a_reader.tagNumber() == a_number : a_reader.tagNumber() < 0 && a_reader.tag() == a_tag;
}

} // namespace

CPackedSplice::CPackedSplice(CNodePtr a_list, QString const& a_itemTag, QString const& a_idTag, QSet<QString> a_ids)
    : m_list(std::move(a_list))
    , m_bytes(m_list->packed())
    , m_itemTagNumber(packedtags::numberOf(a_itemTag))
    , m_itemTag(a_itemTag)
    , m_idTagNumber(packedtags::numberOf(a_idTag))
    , m_idTag(a_idTag)
    , m_ids(std::move(a_ids))
    , m_picked(std::make_shared<CNode>(m_list->tag()))
{
    // With no id to pick, the list is left as it is.
    if (m_bytes.isEmpty() || m_ids.isEmpty())
        return;
    m_reader = std::make_unique<CPackedReader>(m_bytes);
    m_more = m_reader->next();
}

CPackedSplice::~CPackedSplice() = default;

bool CPackedSplice::pickMore(size_t a_count)
{
    for (size_t read = 0; m_more && read < a_count; ++read) {
        CPackedReader& reader = *m_reader;
        int const from = reader.nodeOffset();
        bool const isItem = tagIs(reader, m_itemTagNumber, m_itemTag);
        // Only an item may be made a node: the others' texts are not read.
        QString const text = isItem ? reader.text() : QString();
        bool const hasChildren = reader.childCount() > 0;
        int const subtree = reader.subtreeOffset();
        QString id;
        bool idRead = false;
        while ((m_more = reader.next()) && reader.depth() > 1) {
            if (isItem && !idRead && reader.depth() == 2 && tagIs(reader, m_idTagNumber, m_idTag)) {
                id = reader.text();
                idRead = true;
            }
        }
        int const to = m_more ? reader.nodeOffset() : m_bytes.size();
        if (!isItem || !m_ids.contains(id)) {
            keepBytes(from, to);
            continue;
        }
        CNodePtr const item = hasChildren
            ? std::make_shared<CNode>(m_itemTag, text, CPackedBytes(m_bytes.data() + subtree, to - subtree))
            : std::make_shared<CNode>(m_itemTag, text);
        m_picked->append(item);
        m_pickedIds.push_back(id);
        m_slots.push_back({ from, to, true, item });
    }
    if (!m_more)
        m_reader.reset();
    return !m_more;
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
