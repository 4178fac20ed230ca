#pragma once

#include <zyl/kernel/iindexedobject.h>

#include <QMap>

namespace NKernel {

// The history ids of a message or conversation, by kind.
class CIndexedObject : public virtual IIndexedObject
{
public:
    // 0 for a kind never set.
    quint64 index(CacheIndexType a_type) const override;
    // 0 is stored like any other id.
    void setIndex(CacheIndexType a_type, quint64 a_index) override;

private:
    QMap<CacheIndexType, quint64> m_indexes;
};

} // namespace NKernel
