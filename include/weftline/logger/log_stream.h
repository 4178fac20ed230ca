#pragma once

#include <weftline/logger/log_qt.h>

#include <QByteArray>

#include <ostream>
#include <string>
#include <type_traits>
#include <utility>

namespace mlog {

namespace detail {

template <class T, class = void> struct is_wide_insertable : std::false_type
{
};
template <class T>
struct is_wide_insertable<T, std::void_t<decltype(std::declval<std::wostream&>() << std::declval<T const&>())>>
    : std::true_type
{
};

} // namespace detail

// The message side of a statement: wide text and numbers go to the stream
// as they are, narrow text is read as UTF-8, Qt values go through
// log_qt_type.
class log_stream
{
public:
    explicit log_stream(std::wostream& a_stream)
        : m_stream(a_stream)
    {
    }

    log_stream& operator<<(char const* a_text);
    log_stream& operator<<(std::string const& a_text);
    log_stream& operator<<(QByteArray const& a_bytes);
    log_stream& operator<<(std::wostream& (*a_manipulator)(std::wostream&));
    log_stream& operator<<(std::ios_base& (*a_manipulator)(std::ios_base&));

    template <class T> log_stream& operator<<(T const& a_value)
    {
        if constexpr (detail::is_wide_insertable<T>::value)
            m_stream << a_value;
        else
            log_qt_type(m_stream, a_value);
        return *this;
    }

    std::wostream& stream() { return m_stream; }

private:
    std::wostream& m_stream;
};

} // namespace mlog
