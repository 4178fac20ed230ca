/*
 * Encodes wide characters as UTF-8, taking each wchar_t as one whole code point, and appends the
 * bytes to a string whose contents stay.
 */
#include "utf8.h"

namespace mlog::detail {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

char32_t scalar(wchar_t a_char)
{
    // A negative wchar_t turns into a large unsigned value here and so fails the range test.
    auto const value = static_cast<char32_t>(a_char);
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacement;
    return value;
}

} // namespace

void appendUtf8(std::string& a_bytes, wchar_t const* a_text, std::streamsize a_length)
{
    for (std::streamsize i = 0; i < a_length; ++i) {
        char32_t const c = scalar(a_text[i]);
        if (c < 0x80) {
            a_bytes.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // 0xE9 becomes C3 A9: the upper 5 bits, then the lower 6.
            a_bytes.push_back(static_cast<char>(0xC0 | (c >> 6)));
            a_bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // 0x20AC becomes E2 82 AC: the upper 4 bits, then twice 6.
            a_bytes.push_back(static_cast<char>(0xE0 | (c >> 12)));
            a_bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            a_bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            // 0x1F600 becomes F0 9F 98 80: the upper 3 bits, then three times 6.
            a_bytes.push_back(static_cast<char>(0xF0 | (c >> 18)));
            a_bytes.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            a_bytes.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            a_bytes.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
}

} // namespace mlog::detail
