#pragma once

#include <ios>
#include <memory>
#include <string>

namespace mlog {

template <class Char> class format_provider;

// Decides whether a sink writes a record; the text is the statement's own
// message, not terminated.
template <class Char> class filter
{
public:
    virtual ~filter() = default;
    virtual bool allow(format_provider<Char> const& a_record, Char const* a_text, std::streamsize a_length) const = 0;

    bool enabled = true;
};

using filter_ptr = std::shared_ptr<filter<wchar_t>>;

// The message holds the text as a contiguous, case-sensitive run; an empty
// message never passes.
filter_ptr message_contains(std::wstring const& a_text);
// The tag has a non-empty value.
filter_ptr tag_exists(std::wstring const& a_name);
// The tag is exactly the value (an empty value matches an absent tag).
filter_ptr tag_is(std::wstring const& a_name, std::wstring const& a_value);
// The second is asked only when the first refuses.
filter_ptr or_filter(filter_ptr const& a_first, filter_ptr const& a_second);

} // namespace mlog
