#pragma once

#include <weftline/reference/iterator.h>
#include <zyl/kernel/izylcontact.h>

#include <QSet>

namespace NContactList {

// Members per turn of the pass that follows a change of a group.
constexpr int kGroupPassSliceMembers = 1000;

// A pass over a group's members: a snapshot of them, walked in turns, and
// those walked so far.
struct GroupPass
{
    Ptr<IIterator<IZylContact>> members;
    QSet<IZylContact const*> walked;
    // The entries it added, placed by key up to a bound.
    int joined = 0;
};

} // namespace NContactList
