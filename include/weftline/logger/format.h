#pragma once

#include <weftline/logger/attr.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace mlog {

// The attributes written around a message: those before the message marker
// form the head, those after it the tail. Copies share the attributes.
template <class Char> class format
{
public:
    using attr_ptr = std::shared_ptr<detail::attr<Char> const>;
    using attr_list = std::vector<attr_ptr>;

    // Throws std::runtime_error on a second message marker.
    format& operator<<(attr_ptr const& a_attribute);
    format& operator<<(log_part a_part);
    format& operator<<(std::basic_ostream<Char>& (*a_manipulator)(std::basic_ostream<Char>&));
    template <class T> format& operator<<(T const& a_value)
    {
        using stored = std::decay_t<T const>;
        return *this << attr_ptr(std::make_shared<detail::type_attr<Char, stored>>(a_value));
    }

    attr_list const& head() const { return m_head; }
    attr_list const& tail() const { return m_tail; }
    bool has_message() const { return m_hasMessage; }

private:
    attr_list m_head;
    attr_list m_tail;
    bool m_hasMessage = false;
};

extern template class format<wchar_t>;

} // namespace mlog
