#include "packedlistreader.h"

#include "packedtags.h"

namespace NSerialize {

CPackedListReader::CPackedListReader(CPackedBytes const& a_bytes, QString const& a_itemTag, QString const& a_idTag)
    : m_bytes(a_bytes)
    , m_reader(m_bytes)
    , m_itemTagNumber(packedtags::numberOf(a_itemTag))
    , m_itemTag(a_itemTag)
    , m_idTagNumber(packedtags::numberOf(a_idTag))
    , m_idTag(a_idTag)
{
    m_more = m_reader.next();
}

bool CPackedListReader::tagIs(int a_number, QString const& a_tag) const
{
    return a_number >= 0 ? m_reader.tagNumber() == a_number : m_reader.tagNumber() < 0 && m_reader.tag() == a_tag;
}

bool CPackedListReader::next(Child& a_child)
{
    if (!m_more)
        return false;
    a_child.from = m_reader.nodeOffset();
    a_child.isItem = tagIs(m_itemTagNumber, m_itemTag);
    // Only an item's texts are read.
    a_child.text = a_child.isItem ? m_reader.text() : QString();
    a_child.id = QString();
    a_child.hasChildren = m_reader.childCount() > 0;
    a_child.subtree = m_reader.subtreeOffset();
    bool idRead = false;
    while ((m_more = m_reader.next()) && m_reader.depth() > 1) {
        if (a_child.isItem && !idRead && m_reader.depth() == 2 && tagIs(m_idTagNumber, m_idTag)) {
            a_child.id = m_reader.text();
            idRead = true;
        }
    }
    a_child.to = m_more ? m_reader.nodeOffset() : m_bytes.size();
    return true;
}

} // namespace NSerialize
