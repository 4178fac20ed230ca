#pragma once

#include <weftline/logger/inplace_format_provider.h>
#include <weftline/logger/log_stream.h>
#include <weftline/logger/module_logger_itf.h>

namespace mlog::detail {

// One statement in progress: it prepares the thread's stream, and when the
// statement ends hands the record to the logger. It never throws out.
template <class Char> class tl_caller_ex
{
public:
    tl_caller_ex(
        module_logger_itf<Char>& a_logger, tag_provider<Char>* a_tags, int a_line, Char const* a_file, int a_level);
    tl_caller_ex(tl_caller_ex const&) = delete;
    tl_caller_ex& operator=(tl_caller_ex const&) = delete;
    ~tl_caller_ex();

    log_stream& stream() { return m_stream; }

private:
    typename module_logger_itf<Char>::thread_logger_ptr m_thread;
    module_logger_itf<Char>& m_logger;
    inplace_format_provider<Char> m_record;
    log_stream m_stream;
};

extern template class tl_caller_ex<wchar_t>;

template <class Char> inline bool log_passes(module_logger_itf<Char> const* a_logger, int a_level)
{
    return a_logger->is_enabled() && a_logger->get_level() >= a_level;
}

} // namespace mlog::detail
