#pragma once

#include <weftline/logger/sink.h>

#include <cstdio>
#include <string>

namespace mlog {

// The console: UTF-8 bytes on the standard output, whatever the locale.
class wcout_sink : public sink<wchar_t>
{
public:
    explicit wcout_sink(std::FILE* a_output = stdout);

    void write_string(wchar_t const* a_text, std::streamsize a_length) override;

private:
    std::FILE* m_output;
    std::string m_bytes;
};

} // namespace mlog
