#pragma once

#include <weftline/logger/buffer_stream.h>
#include <weftline/logger/filter.h>
#include <weftline/logger/format.h>

#include <locale>
#include <memory>
#include <mutex>
#include <vector>

namespace mlog {

// A log destination. Everything but construction runs under its mutex,
// which the module logger holds while it hands a record over.
template <class Char> class sink
{
public:
    sink();
    sink(sink const&) = delete;
    sink& operator=(sink const&) = delete;
    virtual ~sink();

    virtual void log_string(Char const* a_text, std::streamsize a_length, format_provider<Char> const& a_record);
    virtual void imbue(std::locale const& a_locale);
    // Called before every record; nothing to do for the sinks of the program.
    virtual void rotate();
    virtual void write_string(Char const* a_text, std::streamsize a_length) = 0;

    void add_filter(std::shared_ptr<filter<Char>> const& a_filter);
    void set_format(format<Char> const& a_format);
    bool is_enabled() const { return m_enabled; }
    std::mutex& mutex() { return m_mutex; }

private:
    void write_format(detail::buffer_stream<Char>& a_stream);
    void apply(typename format<Char>::attr_list const& a_attributes, format_provider<Char> const& a_record,
        detail::buffer_stream<Char>& a_stream);

    std::vector<std::shared_ptr<filter<Char>>> m_filters;
    std::shared_ptr<format<Char>> m_format;
    detail::buffer_stream<Char> m_head;
    detail::buffer_stream<Char> m_tail;
    std::mutex m_mutex;
    bool m_enabled = false;
};

extern template class sink<wchar_t>;

} // namespace mlog
