// The cookies a web server sets, as the HTTP client keeps and sends them.
#include "support/input.h"

#include "httpcookies.h"

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    CHttpCookies cookies;
    cookies.take(fuzz::bytes(a_data, a_size));
    cookies.take(fuzz::bytes(a_data, a_size));
    cookies.header();
    return 0;
}
