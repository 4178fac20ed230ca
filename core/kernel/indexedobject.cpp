/*
 * Keeps one id per index kind in a map, a later id replacing the earlier.
 */
#include "indexedobject.h"

namespace NKernel {

quint64 CIndexedObject::index(CacheIndexType a_type) const
{
    return m_indexes.value(a_type, 0);
}

void CIndexedObject::setIndex(CacheIndexType a_type, quint64 a_index)
{
    m_indexes.insert(a_type, a_index);
}

} // namespace NKernel
