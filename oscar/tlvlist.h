#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QVector>

#include <initializer_list>

namespace NZylNetwork::NOscar {

// TLV values by type; a type met twice keeps the later value. They stay in
// one small array sorted by type: a list entry carries a TLV or two, for
// which a hash's buckets would take many times the values' room.
class TlvList
{
public:
    using Tlv = QPair<unsigned short, QByteArray>;

    TlvList() = default;
    TlvList(std::initializer_list<Tlv> a_tlvs);

    void insert(unsigned short a_type, QByteArray const& a_value);
    // The count removed, 0 or 1.
    int remove(unsigned short a_type);
    bool contains(unsigned short a_type) const;
    // Empty when absent.
    QByteArray value(unsigned short a_type) const;
    // In increasing order.
    QList<unsigned short> keys() const;
    int size() const;
    bool isEmpty() const;

    bool operator==(TlvList const& a_other) const;
    bool operator!=(TlvList const& a_other) const;

private:
    QVector<Tlv>::const_iterator find(unsigned short a_type) const;

    QVector<Tlv> m_tlvs;
};

} // namespace NZylNetwork::NOscar
