#pragma once

#include <weftline/logger/format_provider.h>

namespace mlog {

template <class Char> class level_name_provider;

namespace detail {

// The record of one statement. It lives inside the statement and points at
// texts it does not own, so filling it allocates nothing.
template <class Char> class inplace_format_provider : public format_provider<Char>
{
public:
    struct source
    {
        int line = 0;
        Char const* file = nullptr;
        Char const* function = nullptr;
        Char const* module = nullptr;
        int module_id = 0;
        int level = 0;
        tag_provider<Char>* tags = nullptr;
        level_name_provider<Char> const* level_names = nullptr;
    };

    // Takes the wall-clock time now.
    explicit inplace_format_provider(source const& a_source);
    inplace_format_provider(source const& a_source, log_time const& a_time);

    int get_line() const override;
    Char const* get_file(bool a_short) const override;
    Char const* get_function() const override;
    int get_level() const override;
    Char const* get_level_name() const override;
    log_time const& get_time() const override;
    Char const* get_tag(Char const* a_name) const override;
    Char const* get_tag(int a_index) const override;
    std::thread::id get_thread() const override;
    int get_pid() const override;
    Char const* get_module() const override;
    int get_module_id() const override;
    tag_provider<Char>* tags() const override;

private:
    source m_source;
    log_time m_time;
};

extern template class inplace_format_provider<wchar_t>;

} // namespace detail
} // namespace mlog
