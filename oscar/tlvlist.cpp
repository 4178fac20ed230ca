/*
 * Keeps TLVs in a vector sorted by type, with at most one entry for each type. insert() preserves
 * that order, and find() relies on it for the binary search behind remove(), contains() and
 * value().
 */
#include "tlvlist.h"

#include <algorithm>

namespace NZylNetwork::NOscar {

namespace {

bool typeBefore(TlvList::Tlv const& a_tlv, unsigned short a_type)
{
    return a_tlv.first < a_type;
}

} // namespace

TlvList::TlvList(std::initializer_list<Tlv> a_tlvs)
{
    for (Tlv const& tlv : a_tlvs)
        insert(tlv.first, tlv.second);
}

QVector<TlvList::Tlv>::const_iterator TlvList::find(unsigned short a_type) const
{
    auto const found = std::lower_bound(m_tlvs.cbegin(), m_tlvs.cend(), a_type, typeBefore);
    // lower_bound() gives the first type not below the wanted one, so the match must still be
    // checked: among 1 and 5, a search for 3 lands on 5.
    return found != m_tlvs.cend() && found->first == a_type ? found : m_tlvs.cend();
}

void TlvList::insert(unsigned short a_type, QByteArray const& a_value)
{
    auto const at = std::lower_bound(m_tlvs.cbegin(), m_tlvs.cend(), a_type, typeBefore);
    // Taken as an index because writing to the vector may detach its shared data and leave the
    // iterator pointing at the old buffer.
    int const index = int(at - m_tlvs.cbegin());
    if (at != m_tlvs.cend() && at->first == a_type)
        m_tlvs[index].second = a_value;
    else
        m_tlvs.insert(index, Tlv(a_type, a_value));
}

int TlvList::remove(unsigned short a_type)
{
    auto const found = find(a_type);
    if (found == m_tlvs.cend())
        return 0;
    m_tlvs.remove(int(found - m_tlvs.cbegin()));
    return 1;
}

bool TlvList::contains(unsigned short a_type) const
{
    return find(a_type) != m_tlvs.cend();
}

QByteArray TlvList::value(unsigned short a_type) const
{
    auto const found = find(a_type);
    // An absent type and a stored empty value look alike here; contains() tells them apart.
    return found != m_tlvs.cend() ? found->second : QByteArray();
}

QList<unsigned short> TlvList::keys() const
{
    QList<unsigned short> types;
    types.reserve(m_tlvs.size());
    for (Tlv const& tlv : m_tlvs)
        types.append(tlv.first);
    return types;
}

int TlvList::size() const
{
    return m_tlvs.size();
}

bool TlvList::isEmpty() const
{
    return m_tlvs.isEmpty();
}

bool TlvList::operator==(TlvList const& a_other) const
{
    // Since both vectors are sorted, the order of insertion does not affect the result.
    return m_tlvs == a_other.m_tlvs;
}

bool TlvList::operator!=(TlvList const& a_other) const
{
    return !(*this == a_other);
}

} // namespace NZylNetwork::NOscar
