#pragma once

#include <memory>
#include <ostream>

namespace mlog {

template <class Char> class format_provider;

// The parts of a record a format can write.
enum log_part : int
{
    part_file_path = 0,
    part_file_name = 1,
    part_line = 2,
    part_function = 3,
    part_day = 4,
    part_month = 5,
    part_year = 6,
    part_hour = 7,
    part_minute = 8,
    part_second = 9,
    part_millisecond = 10,
    part_level = 11,
    part_level_name = 12,
    part_end_line = 13,
    part_thread = 14,
    part_pid = 15,
    part_module = 16,
    part_module_id = 17,
    part_message = 18,
};

namespace detail {

// One immutable element of a format; shared between copies of the format.
template <class Char> class attr
{
public:
    virtual ~attr() = default;
    virtual void apply(format_provider<Char> const& a_record, std::basic_ostream<Char>& a_stream) const = 0;
    virtual bool is_message() const { return false; }
};

// A value the stream writes or applies itself: a width, a fill, a
// manipulator, a narrow text (kept as a pointer) or a narrow character.
template <class Char, class T> class type_attr : public attr<Char>
{
public:
    explicit type_attr(T a_value)
        : m_value(a_value)
    {
    }
    void apply(format_provider<Char> const&, std::basic_ostream<Char>& a_stream) const override { a_stream << m_value; }

private:
    T m_value;
};

template <class Char> class part_attr : public attr<Char>
{
public:
    explicit part_attr(int a_part)
        : m_part(a_part)
    {
    }
    void apply(format_provider<Char> const& a_record, std::basic_ostream<Char>& a_stream) const override;
    bool is_message() const override { return m_part == part_message; }

private:
    int m_part;
};

// The record's named tags as "name: value, name: value".
template <class Char> class str_tags : public attr<Char>
{
public:
    void apply(format_provider<Char> const& a_record, std::basic_ostream<Char>& a_stream) const override;
};

extern template class part_attr<wchar_t>;
extern template class str_tags<wchar_t>;

} // namespace detail

std::shared_ptr<detail::attr<wchar_t> const> str_tags();

} // namespace mlog
