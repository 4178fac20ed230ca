#pragma once

namespace mlog {

template <class Char> class level_name_provider
{
public:
    virtual ~level_name_provider() = default;
    virtual Char const* level_name(int a_level) const = 0;
};

namespace detail {

// NONE … TRACE for 0 to 6, UNKNOWN for anything else.
template <class Char> class default_level_name_provider : public level_name_provider<Char>
{
public:
    Char const* level_name(int a_level) const override;
};

extern template class default_level_name_provider<wchar_t>;

} // namespace detail
} // namespace mlog
