#include <weftline/application/process_end.h>

#include <mutex>
#include <utility>
#include <vector>

namespace processEnd {

void keepUnfreed(std::shared_ptr<void const> a_memory)
{
    static std::mutex guard;
    // Never deleted: the process's end takes it.
    static auto* const kept = new std::vector<std::shared_ptr<void const>>();
    std::lock_guard<std::mutex> const lock(guard);
    kept->push_back(std::move(a_memory));
}

} // namespace processEnd
