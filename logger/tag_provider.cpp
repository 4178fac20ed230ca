/*
 * Stores tags by name and by index, with names laid over a shared map of inherited ones that is
 * never changed, so copies and snapshots can hold the same map. Reads take the lock shared;
 * whatever fills the cached merge or snapshot takes it exclusively. Setting a tag drops the caches
 * it affects, while snapshots handed out earlier keep their old values. The names of the log
 * levels are kept here too.
 */
#include "empty_text.h"
#include "find_tag.h"
#include <weftline/logger/default_tag_provider.h>
#include <weftline/logger/level_names.h>

#include <mutex>

namespace mlog::detail {

template <class Char>
default_tag_provider<Char>::default_tag_provider(std::shared_ptr<named_tags const> a_inherited, indexed_tags a_indexed)
    : m_inherited(std::move(a_inherited))
    , m_indexed(std::move(a_indexed))
{
}

template <class Char> Char const* default_tag_provider<Char>::find(Char const* a_name) const
{
    if (Char const* const own = findTag(m_named, a_name))
        return own;
    return m_inherited ? findTag(*m_inherited, a_name) : nullptr;
}

template <class Char> Char const* default_tag_provider<Char>::get_tag(Char const* a_name) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    Char const* const found = find(a_name);
    return found ? found : empty_text<Char>();
}

template <class Char> Char const* default_tag_provider<Char>::get_tag(int a_index) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    auto const found = m_indexed.find(a_index);
    // The pointer leads into the stored string: use it before the same tag is set again.
    return found != m_indexed.end() ? found->second.c_str() : empty_text<Char>();
}

template <class Char> void default_tag_provider<Char>::set_tag(Char const* a_name, string_type const& a_value)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_named[a_name] = a_value;
    m_shared.reset();
    m_snapshot.reset();
}

template <class Char> void default_tag_provider<Char>::set_tag(int a_index, string_type const& a_value)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_indexed[a_index] = a_value;
    // m_shared stays, since it holds only named tags.
    m_snapshot.reset();
}

template <class Char>
std::shared_ptr<typename default_tag_provider<Char>::named_tags const> default_tag_provider<Char>::shared() const
{
    // Needs the exclusive lock, as it may fill m_shared. With no names of its own the provider
    // passes on the inherited map, which may be null, without a copy.
    if (m_named.empty())
        return m_inherited;
    if (!m_shared) {
        auto merged = std::make_shared<named_tags>(m_named);
        // Names already present win: own {a:1} and inherited {a:2, b:3} give {a:1, b:3}.
        if (m_inherited)
            merged->insert(m_inherited->begin(), m_inherited->end());
        m_shared = std::move(merged);
    }
    return m_shared;
}

template <class Char> tag_provider<Char>* default_tag_provider<Char>::copy() const
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    // The merged names become the copy's inherited map, so its own names start empty. The caller
    // owns the copy.
    return new default_tag_provider<Char>(shared(), m_indexed);
}

template <class Char> std::shared_ptr<default_tag_provider<Char> const> default_tag_provider<Char>::snapshot() const
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    if (!m_snapshot)
        m_snapshot = std::make_shared<default_tag_provider<Char>>(shared(), m_indexed);
    return m_snapshot;
}

template <class Char> typename default_tag_provider<Char>::named_tags default_tag_provider<Char>::str_tags() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    // Merged afresh, because m_shared must not be filled under a shared lock.
    named_tags all = m_named;
    if (m_inherited)
        all.insert(m_inherited->begin(), m_inherited->end());
    return all;
}

template <class Char> typename default_tag_provider<Char>::indexed_tags default_tag_provider<Char>::str_indexed() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_indexed;
}

template class default_tag_provider<wchar_t>;

template <class Char> Char const* default_level_name_provider<Char>::level_name(int a_level) const
{
    static Char const* const kNames[] = { L"NONE", L"CRITICAL", L"ERROR", L"WARN", L"INFO", L"DEBUG", L"TRACE" };
    constexpr int kCount = sizeof(kNames) / sizeof(kNames[0]);
    // Levels are the array's indexes, 0 to 6; -1 or 7 gives UNKNOWN.
    return a_level >= 0 && a_level < kCount ? kNames[a_level] : L"UNKNOWN";
}

template class default_level_name_provider<wchar_t>;

} // namespace mlog::detail
