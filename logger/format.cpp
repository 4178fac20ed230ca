/*
 * Arranges the attributes of a log line around its message and writes the fields of a record to a
 * stream. Parts and manipulators are wrapped as attributes and pass through the attr_ptr overload
 * of operator<<, which files them before or after the message in the order they were given. The
 * apply() methods then take their values from the record and write them.
 */
#include <weftline/logger/format.h>
#include <weftline/logger/format_provider.h>
#include <weftline/logger/tag_provider.h>
#include <weftline/reference/asserter.h>

#include <iomanip>
#include <stdexcept>

namespace mlog {

template <class Char> format<Char>& format<Char>::operator<<(attr_ptr const& a_attribute)
{
    ZYL_ASSERT(a_attribute);
    // The message attribute is not stored; it only switches later attributes from m_head to
    // m_tail. Day, message, end of line leaves the day in m_head and the end of line in m_tail.
    if (a_attribute->is_message()) {
        if (m_hasMessage)
            throw std::runtime_error("duplicated message attribute");
        m_hasMessage = true;
        return *this;
    }
    (m_hasMessage ? m_tail : m_head).push_back(a_attribute);
    return *this;
}

template <class Char> format<Char>& format<Char>::operator<<(log_part a_part)
{
    return *this << attr_ptr(std::make_shared<detail::part_attr<Char>>(a_part));
}

template <class Char>
format<Char>& format<Char>::operator<<(std::basic_ostream<Char>& (*a_manipulator)(std::basic_ostream<Char>&))
{
    using manipulator = std::basic_ostream<Char>& (*)(std::basic_ostream<Char>&);
    return *this << attr_ptr(std::make_shared<detail::type_attr<Char, manipulator>>(a_manipulator));
}

// The template bodies are in this source file, so other files can link only the character types
// instantiated here.
template class format<wchar_t>;

namespace detail {

namespace {

template <class Char> void writeNumber(std::basic_ostream<Char>& a_stream, int a_value, int a_width)
{
    // A stream drops its width after each number, so it is set anew every time; the fill character
    // stays.
    a_stream.width(a_width);
    a_stream << a_value;
}

} // namespace

template <class Char>
void part_attr<Char>::apply(format_provider<Char> const& a_record, std::basic_ostream<Char>& a_stream) const
{
    // The range test relies on the enumerators from part_day to part_millisecond standing
    // together. Replacing all flags undoes an earlier hex or left alignment, so 7 in two places is
    // written as 07.
    if (m_part >= part_day && m_part <= part_millisecond) {
        a_stream.fill(Char('0'));
        a_stream.flags(std::ios_base::dec);
    }
    std::tm const& time = a_record.get_time().local;
    switch (m_part) {
    case part_file_path:
        a_stream << a_record.get_file(false);
        break;
    case part_file_name:
        a_stream << a_record.get_file(true);
        break;
    case part_line:
        a_stream << static_cast<unsigned>(a_record.get_line());
        break;
    case part_function:
        a_stream << a_record.get_function();
        break;
    case part_day:
        writeNumber(a_stream, time.tm_mday, 2);
        break;
    case part_month:
        // tm_mon counts from 0, so January is written as 01.
        writeNumber(a_stream, time.tm_mon + 1, 2);
        break;
    case part_year: {
        // tm_year counts from 1900: 105 gives 2005, written as 20 and 05. Neither half is long
        // enough for a locale to put a thousands separator in it.
        int const year = time.tm_year + 1900;
        writeNumber(a_stream, year / 100, 2);
        writeNumber(a_stream, year % 100, 2);
        break;
    }
    case part_hour:
        writeNumber(a_stream, time.tm_hour, 2);
        break;
    case part_minute:
        writeNumber(a_stream, time.tm_min, 2);
        break;
    case part_second:
        writeNumber(a_stream, time.tm_sec, 2);
        break;
    case part_millisecond:
        writeNumber(a_stream, a_record.get_time().milliseconds, 3);
        break;
    case part_level:
        a_stream << a_record.get_level();
        break;
    case part_level_name:
        a_stream << a_record.get_level_name();
        break;
    case part_end_line:
        // std::endl also flushes the stream, not just ends the line.
        a_stream << std::endl;
        break;
    case part_thread: {
        std::thread::id const thread = a_record.get_thread();
        if (thread == std::thread::id())
            a_stream << "{Not-any-thread}";
        else
            a_stream << thread;
        break;
    }
    case part_pid:
        a_stream << a_record.get_pid();
        break;
    case part_module:
        a_stream << a_record.get_module();
        break;
    case part_module_id:
        a_stream << a_record.get_module_id();
        break;
    default:
        break;
    }
}

template <class Char>
void str_tags<Char>::apply(format_provider<Char> const& a_record, std::basic_ostream<Char>& a_stream) const
{
    tag_provider<Char>* const provider = a_record.tags();
    if (!provider)
        return;
    bool first = true;
    for (auto const& [name, value] : provider->str_tags()) {
        if (!first)
            a_stream << ", ";
        first = false;
        // Two tags come out as "user: 5, room: 7", with no separator after the last.
        a_stream << name << ": " << value;
    }
}

template class part_attr<wchar_t>;
template class str_tags<wchar_t>;

} // namespace detail

std::shared_ptr<detail::attr<wchar_t> const> str_tags()
{
    return std::make_shared<detail::str_tags<wchar_t>>();
}

} // namespace mlog
