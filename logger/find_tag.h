#pragma once

#include <map>
#include <string>
#include <string_view>

namespace mlog::detail {

// The value of the tag in the set, found by the name's address first: names
// built at run time (from the command line) are other addresses.
template <class Char>
Char const* findTag(std::map<Char const*, std::basic_string<Char>> const& a_tags, Char const* a_name)
{
    auto const found = a_tags.find(a_name);
    if (found != a_tags.end())
        return found->second.c_str();
    std::basic_string_view<Char> const wanted(a_name);
    for (auto const& [name, value] : a_tags) {
        if (wanted == name)
            return value.c_str();
    }
    return nullptr;
}

} // namespace mlog::detail
