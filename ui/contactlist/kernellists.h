#pragma once

#include <weftline/reference/iterator.h>

#include <QList>

namespace NContactList {

// The elements of a kernel iterator, from its current position on.
template <class T> QList<Ptr<T>> kernelList(Ptr<IIterator<T>> const& a_iterator)
{
    QList<Ptr<T>> list;
    if (!a_iterator)
        return list;
    list.reserve(a_iterator->count());
    for (; a_iterator->isValid(); a_iterator->next())
        list.append(a_iterator->value());
    return list;
}

} // namespace NContactList
