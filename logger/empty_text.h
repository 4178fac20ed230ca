#pragma once

namespace mlog::detail {

// The text answered for anything absent; it outlives every record.
template <class Char> Char const* empty_text();

template <> inline wchar_t const* empty_text<wchar_t>()
{
    return L"";
}

} // namespace mlog::detail
