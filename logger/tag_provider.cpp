#include "empty_text.h"
#include <weftline/logger/default_tag_provider.h>
#include <weftline/logger/level_names.h>

#include <mutex>
#include <string_view>

namespace mlog::detail {

template <class Char> Char const* default_tag_provider<Char>::get_tag(Char const* a_name) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    auto const found = m_named.find(a_name);
    if (found != m_named.end())
        return found->second.c_str();
    // Names built at run time (from the command line) are other addresses.
    std::basic_string_view<Char> const wanted(a_name);
    for (auto const& [name, value] : m_named) {
        if (wanted == name)
            return value.c_str();
    }
    return empty_text<Char>();
}

template <class Char> Char const* default_tag_provider<Char>::get_tag(int a_index) const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    auto const found = m_indexed.find(a_index);
    return found != m_indexed.end() ? found->second.c_str() : empty_text<Char>();
}

template <class Char> void default_tag_provider<Char>::set_tag(Char const* a_name, string_type const& a_value)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_named[a_name] = a_value;
}

template <class Char> void default_tag_provider<Char>::set_tag(int a_index, string_type const& a_value)
{
    std::unique_lock<std::shared_mutex> lock(m_lock);
    m_indexed[a_index] = a_value;
}

template <class Char> tag_provider<Char>* default_tag_provider<Char>::copy() const
{
    auto* result = new default_tag_provider<Char>;
    std::unique_lock<std::shared_mutex> lock(m_lock);
    result->m_named = m_named;
    result->m_indexed = m_indexed;
    return result;
}

template <class Char> typename default_tag_provider<Char>::named_tags default_tag_provider<Char>::str_tags() const
{
    std::shared_lock<std::shared_mutex> lock(m_lock);
    return m_named;
}

template class default_tag_provider<wchar_t>;

template <class Char> Char const* default_level_name_provider<Char>::level_name(int a_level) const
{
    static Char const* const kNames[] = { L"NONE", L"CRITICAL", L"ERROR", L"WARN", L"INFO", L"DEBUG", L"TRACE" };
    constexpr int kCount = sizeof(kNames) / sizeof(kNames[0]);
    return a_level >= 0 && a_level < kCount ? kNames[a_level] : L"UNKNOWN";
}

template class default_level_name_provider<wchar_t>;

} // namespace mlog::detail
