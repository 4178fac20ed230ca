#pragma once

#include <weftline/logger/buffer_stream.h>

#include <memory>

namespace mlog {

template <class Char> class format_provider;
template <class Char> class tag_provider;
template <class Char> class level_name_provider;

// The logger a statement writes through: the program's one module logger.
template <class Char> class module_logger_itf
{
public:
    using thread_logger_ptr = std::shared_ptr<detail::thread_logger<Char>>;

    virtual ~module_logger_itf() = default;
    virtual void tl_completed(thread_logger_ptr const& a_logger, format_provider<Char> const& a_record) const = 0;
    virtual Char const* get_name() const = 0;
    virtual int get_id() const = 0;
    virtual tag_provider<Char>* get_tag_provider() const = 0;
    virtual level_name_provider<Char>* get_level_name_provider() const = 0;
    virtual int get_level() const = 0;
    // The calling thread's stream, made on first use; never empty.
    virtual thread_logger_ptr get_logger() = 0;
    virtual void set_tag(Char const* a_name, Char const* a_value) = 0;
    virtual void set_tag(int a_index, Char const* a_value) = 0;
    virtual void enable(bool a_enabled) = 0;
    virtual bool is_enabled() const = 0;
};

} // namespace mlog
