/*
 * Lets one release run at a time on each thread: the first begin_release() wins, lists kept
 * meanwhile wait in thread-local state, and finish_release() destroys them in a loop.
 */
#include <weftline/sequence/unnested_release.h>

#include <vector>

namespace sequence::detail {

namespace {

struct release_state
{
    bool releasing = false;
    std::vector<std::unique_ptr<released_callbacks>> kept;
};

thread_local release_state t_state;

} // namespace

bool begin_release()
{
    if (t_state.releasing)
        return false;
    t_state.releasing = true;
    return true;
}

void keep_for_release(std::unique_ptr<released_callbacks> a_lists)
{
    t_state.kept.push_back(std::move(a_lists));
}

void finish_release()
{
    while (!t_state.kept.empty()) {
        // Taken out before it dies, so that a destructor may keep more lists; the loop takes those
        // next.
        std::unique_ptr<released_callbacks> const last = std::move(t_state.kept.back());
        t_state.kept.pop_back();
    }
    t_state.releasing = false;
}

} // namespace sequence::detail
