#include "slicedfree.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace NSerialize {

namespace {

// As many as a save's slice: nodes freed in one turn.
constexpr int kFreedPerTurn = 2000;

struct CSlicedFree
{
    std::mutex guard;
    std::vector<CNode::Children> held;
    bool armed = false;
};

// Never deleted: the process's end takes what is left.
CSlicedFree& holder()
{
    static auto* const kHolder = new CSlicedFree();
    return *kHolder;
}

void armTurn(CSlicedFree& a_holder);

// Frees a slice, from the last held, outside the lock.
void freeSlice()
{
    CSlicedFree& self = holder();
    CNode::Children slice;
    {
        std::lock_guard<std::mutex> const lock(self.guard);
        self.armed = false;
        if (self.held.empty())
            return;
        CNode::Children& last = self.held.back();
        int const count = std::min(kFreedPerTurn, last.size());
        slice = last.mid(last.size() - count);
        last.resize(last.size() - count);
        if (last.isEmpty())
            self.held.pop_back();
        if (!self.held.empty())
            armTurn(self);
    }
}

void armTurn(CSlicedFree& a_holder)
{
    if (a_holder.armed)
        return;
    a_holder.armed = true;
    QTimer::singleShot(0, QCoreApplication::instance(), &freeSlice);
}

} // namespace

void freeInSlices(CNode::Children a_nodes)
{
    if (a_nodes.isEmpty())
        return;
    // With no event loop to come, they go now.
    if (!QCoreApplication::instance())
        return;
    CSlicedFree& self = holder();
    std::lock_guard<std::mutex> const lock(self.guard);
    self.held.push_back(std::move(a_nodes));
    armTurn(self);
}

} // namespace NSerialize
