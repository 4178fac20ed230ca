#pragma once

#include <weftline/reference/iterator.h>
#include <zyl/kernel/izylcontact.h>

#include <QList>
#include <QSet>

namespace NContactList {

// Members per turn of the pass that follows a change of a group, walked or
// taken out: a rename brings each member of a group of 33,000 as a new
// entry, which costs many times a member walked.
constexpr int kGroupPassSliceMembers = 500;

// A pass over a group's members: a snapshot of them, walked in turns, and
// those walked so far; then the entries whose contacts it lacks, taken out
// in turns too.
struct GroupPass
{
    Ptr<IIterator<IZylContact>> members;
    QSet<IZylContact const*> walked;
    QList<Ptr<IZylContact>> gone;
    bool checked = false;
    // The entries it added, placed by key up to a bound.
    int joined = 0;
};

} // namespace NContactList
