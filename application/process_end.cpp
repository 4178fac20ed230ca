/*
 * Holds a shared reference to each block handed in until the process ends, so its deleter never
 * runs; one mutex guards adding and counting across threads.
 */
#include <weftline/application/process_end.h>

#include <mutex>
#include <utility>
#include <vector>

namespace processEnd {

namespace {

struct Kept
{
    std::mutex guard;
    std::vector<std::shared_ptr<void const>> memory;
};

Kept& kept()
{
    // Never deleted: the process's end takes it.
    static auto* const instance = new Kept;
    return *instance;
}

} // namespace

void keepUnfreed(std::shared_ptr<void const> a_memory)
{
    Kept& all = kept();
    std::lock_guard<std::mutex> const lock(all.guard);
    all.memory.push_back(std::move(a_memory));
}

// Counts entries, not distinct blocks: one pointer kept twice gives 2, and a null one counts too.
std::size_t keptCount()
{
    Kept& all = kept();
    std::lock_guard<std::mutex> const lock(all.guard);
    return all.memory.size();
}

} // namespace processEnd
