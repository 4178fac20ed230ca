/*
 * Answers the questions of filters and formats about one log statement: where it stands, its
 * level, tags, module and time. The time is fixed at construction, so every sink shows the same
 * one. Where the source lacks a pointer, the getters that return text give an empty one, so their
 * callers need no null check.
 */
#include "empty_text.h"
#include <weftline/logger/inplace_format_provider.h>
#include <weftline/logger/level_names.h>
#include <weftline/logger/tag_provider.h>

#include <sys/time.h>
#include <unistd.h>

namespace mlog::detail {

namespace {

log_time now()
{
    timeval clock {};
    gettimeofday(&clock, nullptr);
    log_time result;
    // Whole division keeps this in 0 to 999: 999999 microseconds give 999, where rounding would
    // give 1000.
    result.milliseconds = static_cast<int>(clock.tv_usec / 1000);
    time_t const seconds = clock.tv_sec;
    // localtime_r fills the struct it is given; localtime would share one static buffer between
    // threads.
    localtime_r(&seconds, &result.local);
    return result;
}

} // namespace

// tl_caller_ex builds its record before the message is streamed, so the time is that of the
// statement's start.
template <class Char>
inplace_format_provider<Char>::inplace_format_provider(source const& a_source)
    : inplace_format_provider(a_source, now())
{
}

template <class Char>
inplace_format_provider<Char>::inplace_format_provider(source const& a_source, log_time const& a_time)
    : m_source(a_source)
    , m_time(a_time)
{
}

template <class Char> int inplace_format_provider<Char>::get_line() const
{
    return m_source.line;
}

template <class Char> Char const* inplace_format_provider<Char>::get_file(bool a_short) const
{
    Char const* const path = m_source.file ? m_source.file : empty_text<Char>();
    if (!a_short)
        return path;
    Char const* name = path;
    // The name begins after the last slash: "src/logger/sink.cpp" gives "sink.cpp", and a path
    // without one is returned whole. The result points into the given path; nothing is copied.
    for (Char const* p = path; *p; ++p) {
        if (*p == Char('/'))
            name = p + 1;
    }
    return name;
}

template <class Char> Char const* inplace_format_provider<Char>::get_function() const
{
    return m_source.function ? m_source.function : empty_text<Char>();
}

template <class Char> int inplace_format_provider<Char>::get_level() const
{
    return m_source.level;
}

template <class Char> Char const* inplace_format_provider<Char>::get_level_name() const
{
    return m_source.level_names ? m_source.level_names->level_name(m_source.level) : empty_text<Char>();
}

template <class Char> log_time const& inplace_format_provider<Char>::get_time() const
{
    return m_time;
}

template <class Char> Char const* inplace_format_provider<Char>::get_tag(Char const* a_name) const
{
    return m_source.tags ? m_source.tags->get_tag(a_name) : empty_text<Char>();
}

template <class Char> Char const* inplace_format_provider<Char>::get_tag(int a_index) const
{
    return m_source.tags ? m_source.tags->get_tag(a_index) : empty_text<Char>();
}

template <class Char> std::thread::id inplace_format_provider<Char>::get_thread() const
{
    // This is the thread that asks, which is the one that logs as long as the record is read
    // inside tl_completed.
    return std::this_thread::get_id();
}

template <class Char> int inplace_format_provider<Char>::get_pid() const
{
    return static_cast<int>(getpid());
}

template <class Char> Char const* inplace_format_provider<Char>::get_module() const
{
    return m_source.module ? m_source.module : empty_text<Char>();
}

template <class Char> int inplace_format_provider<Char>::get_module_id() const
{
    return m_source.module_id;
}

template <class Char> tag_provider<Char>* inplace_format_provider<Char>::tags() const
{
    return m_source.tags;
}

template class inplace_format_provider<wchar_t>;

} // namespace mlog::detail
