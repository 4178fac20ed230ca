/*
 * Adds to reference counting the list of weak links that point at an object, so that they are cut
 * before it dies.
 */
#include <weftline/reference/weak.h>

#include <algorithm>

namespace NReference {

void weak_target::destroy() const
{
    bool dies = false;
    {
        _ref_locker lock;
        dies = mustDieLocked();
        if (dies) {
            // Cut under the same lock that decided the death, so no link can revive the object
            // afterwards. remove_target() must not call remove_link(), which would change the list
            // during the walk.
            for (weak_link_base* link : m_links)
                link->remove_target(this);
            m_links.clear();
        }
    }
    if (dies)
        delete_this();
}

// Takes no lock itself; the caller must hold the reference lock, as destroy() does.
void weak_target::add_link(weak_link_base* a_link) const
{
    m_links.push_back(a_link);
}

void weak_target::remove_link(weak_link_base* a_link) const
{
    auto found = std::find(m_links.begin(), m_links.end(), a_link);
    if (found == m_links.end())
        return;
    // Their order means nothing: the last one takes the place.
    *found = m_links.back();
    m_links.pop_back();
}

} // namespace NReference
