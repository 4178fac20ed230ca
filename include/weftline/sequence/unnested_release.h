#pragma once

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace sequence::detail {

// A slot holds the slots of the steps after it through its callbacks, so a
// chain that never ran is a list as long as the chain. Releasing it in
// nested destructors would take a few stack frames per step: a slot that
// goes while another one's callbacks are being released leaves its own
// here, and the outermost release of the thread frees them one at a time.
class released_callbacks
{
public:
    virtual ~released_callbacks() = default;
};

template <class... Lists> class released_lists final : public released_callbacks
{
public:
    explicit released_lists(Lists&&... a_lists)
        : m_lists(std::move(a_lists)...)
    {
    }

private:
    std::tuple<Lists...> m_lists;
};

// True for the outermost release of the thread, which must call
// finish_release once it has freed its own lists.
bool begin_release();
void keep_for_release(std::unique_ptr<released_callbacks> a_lists);
// Frees what the nested releases left, and whatever freeing that leaves.
void finish_release();

// Frees the lists, taking them over; never nests.
template <class... Lists> void release_unnested(Lists&... a_lists)
{
    if (!begin_release()) {
        keep_for_release(std::make_unique<released_lists<Lists...>>(std::move(a_lists)...));
        return;
    }
    {
        std::tuple<Lists...> const freed(std::move(a_lists)...);
    }
    finish_release();
}

} // namespace sequence::detail
