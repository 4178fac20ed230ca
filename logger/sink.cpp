/*
 * Does what sinks have in common: a record passes the filters, then head, message and tail go to
 * write_string in that order. The head and tail streams are reused from record to record, so
 * log_string needs the sink's mutex held, as module_logger does.
 */
#include <weftline/logger/sink.h>

namespace mlog {

template <class Char>
sink<Char>::sink()
    : m_enabled(true)
{
}

template <class Char> sink<Char>::~sink() = default;

template <class Char>
void sink<Char>::log_string(Char const* a_text, std::streamsize a_length, format_provider<Char> const& a_record)
{
    for (auto const& filter : m_filters) {
        // One refusal is enough, and it comes before anything is written, so a refused record
        // leaves no part behind.
        if (filter->enabled && !filter->allow(a_record, a_text, a_length))
            return;
    }
    if (m_format)
        apply(m_format->head(), a_record, m_head);
    if (a_text)
        write_string(a_text, a_length);
    if (m_format)
        apply(m_format->tail(), a_record, m_tail);
}

template <class Char> void sink<Char>::imbue(std::locale const& a_locale)
{
    m_head.imbue(a_locale);
    m_tail.imbue(a_locale);
}

template <class Char> void sink<Char>::rotate() { }

template <class Char> void sink<Char>::add_filter(std::shared_ptr<filter<Char>> const& a_filter)
{
    // The filter object is shared between sinks: switching its enabled flag acts on all of them.
    m_filters.push_back(a_filter);
}

template <class Char> void sink<Char>::set_format(format<Char> const& a_format)
{
    m_format = std::make_shared<format<Char>>(a_format);
}

template <class Char>
void sink<Char>::apply(typename format<Char>::attr_list const& a_attributes, format_provider<Char> const& a_record,
    detail::buffer_stream<Char>& a_stream)
{
    for (auto const& attribute : a_attributes)
        attribute->apply(a_record, a_stream);
    write_format(a_stream);
}

template <class Char> void sink<Char>::write_format(detail::buffer_stream<Char>& a_stream)
{
    if (a_stream.text())
        write_string(a_stream.text(), a_stream.length());
    // Without this the next record would begin with this one's text.
    a_stream.rewind();
}

template class sink<wchar_t>;

} // namespace mlog
