#pragma once

#include <ios>
#include <string>

namespace mlog::detail {

// Appends the characters as UTF-8; a value that is no Unicode scalar
// becomes U+FFFD rather than a broken byte sequence.
void appendUtf8(std::string& a_bytes, wchar_t const* a_text, std::streamsize a_length);

} // namespace mlog::detail
