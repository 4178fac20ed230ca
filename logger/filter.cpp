/*
 * Supplies the conditions by which a log record is let through or refused: a piece of its text,
 * the presence or value of a tag, or either of two other filters. The free functions at the end
 * create the private classes behind shared pointers, and each text or tag filter keeps its own
 * copy of the strings it was given.
 */
#include <weftline/logger/filter.h>
#include <weftline/logger/format_provider.h>
#include <weftline/reference/asserter.h>

#include <algorithm>

namespace mlog {

namespace detail {

namespace {

class message_contains : public filter<wchar_t>
{
public:
    explicit message_contains(std::wstring const& a_text)
        : m_text(a_text)
    {
    }
    bool allow(format_provider<wchar_t> const&, wchar_t const* a_text, std::streamsize a_length) const override
    {
        if (!a_text || a_length <= 0)
            return false;
        wchar_t const* const end = a_text + a_length;
        // The length bounds the search, so no terminator is needed. An empty m_text is found at
        // the start and lets through each non-empty text.
        return std::search(a_text, end, m_text.begin(), m_text.end()) != end;
    }

private:
    std::wstring m_text;
};

class stag_exists : public filter<wchar_t>
{
public:
    explicit stag_exists(std::wstring const& a_name)
        : m_name(a_name)
    {
    }
    bool allow(format_provider<wchar_t> const& a_record, wchar_t const*, std::streamsize) const override
    {
        // The answer is read unchecked, so get_tag() must give an empty text, not null, for a
        // missing tag. A tag with an empty value therefore counts as missing.
        return *a_record.get_tag(m_name.c_str()) != L'\0';
    }

private:
    std::wstring m_name;
};

class stag_is : public filter<wchar_t>
{
public:
    stag_is(std::wstring const& a_name, std::wstring const& a_value)
        : m_name(a_name)
        , m_value(a_value)
    {
    }
    bool allow(format_provider<wchar_t> const& a_record, wchar_t const*, std::streamsize) const override
    {
        // The whole value must be equal, case included: "net" does not match "network".
        return m_value == a_record.get_tag(m_name.c_str());
    }

private:
    std::wstring m_name;
    std::wstring m_value;
};

class or_filter : public filter<wchar_t>
{
public:
    or_filter(filter_ptr const& a_first, filter_ptr const& a_second)
        : m_first(a_first)
        , m_second(a_second)
    {
    }
    bool allow(format_provider<wchar_t> const& a_record, wchar_t const* a_text, std::streamsize a_length) const override
    {
        // The second filter is asked only when the first refuses.
        return m_first->allow(a_record, a_text, a_length) || m_second->allow(a_record, a_text, a_length);
    }

private:
    filter_ptr m_first;
    filter_ptr m_second;
};

} // namespace

} // namespace detail

filter_ptr message_contains(std::wstring const& a_text)
{
    return std::make_shared<detail::message_contains>(a_text);
}

filter_ptr tag_exists(std::wstring const& a_name)
{
    return std::make_shared<detail::stag_exists>(a_name);
}

filter_ptr tag_is(std::wstring const& a_name, std::wstring const& a_value)
{
    return std::make_shared<detail::stag_is>(a_name, a_value);
}

filter_ptr or_filter(filter_ptr const& a_first, filter_ptr const& a_second)
{
    // allow() calls both filters without a check, so a null one has to be stopped here.
    ZYL_ASSERT(a_first && a_second);
    return std::make_shared<detail::or_filter>(a_first, a_second);
}

} // namespace mlog
