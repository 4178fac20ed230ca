#include "utf8.h"
#include <weftline/logger/console_sink.h>

namespace mlog {

wcout_sink::wcout_sink(std::FILE* a_output)
    : m_output(a_output)
{
}

void wcout_sink::write_string(wchar_t const* a_text, std::streamsize a_length)
{
    m_bytes.clear();
    detail::appendUtf8(m_bytes, a_text, a_length);
    // A console that has gone away is no reason to stop the program.
    static_cast<void>(std::fwrite(m_bytes.data(), 1, m_bytes.size(), m_output));
    // Unbuffered like the log file: the records before a crash must be there.
    std::fflush(m_output);
}

} // namespace mlog
