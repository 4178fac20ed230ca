#pragma once

#include <ctime>
#include <thread>

namespace mlog {

template <class Char> class tag_provider;

// When a record was made: the milliseconds and the local calendar time.
struct log_time
{
    int milliseconds = 0;
    std::tm local {};
};

// What a sink may ask about the record it writes.
template <class Char> class format_provider
{
public:
    virtual ~format_provider() = default;
    virtual int get_line() const = 0;
    virtual Char const* get_file(bool a_short) const = 0;
    virtual Char const* get_function() const = 0;
    virtual int get_level() const = 0;
    virtual Char const* get_level_name() const = 0;
    virtual log_time const& get_time() const = 0;
    virtual Char const* get_tag(Char const* a_name) const = 0;
    virtual Char const* get_tag(int a_index) const = 0;
    virtual std::thread::id get_thread() const = 0;
    virtual int get_pid() const = 0;
    virtual Char const* get_module() const = 0;
    virtual int get_module_id() const = 0;
    virtual tag_provider<Char>* tags() const = 0;
};

} // namespace mlog
