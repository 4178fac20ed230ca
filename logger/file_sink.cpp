#include "utf8.h"
#include <weftline/logger/file_sink.h>

qtFile_debug_sink::qtFile_debug_sink(QString const& a_fileName)
    : m_file(a_fileName)
{
    m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
}

qtFile_debug_sink::~qtFile_debug_sink() = default;

void qtFile_debug_sink::write_string(wchar_t const* a_text, std::streamsize a_length)
{
    if (!m_file.isOpen())
        return;
    m_bytes.clear();
    mlog::detail::appendUtf8(m_bytes, a_text, a_length);
    m_file.write(m_bytes.data(), static_cast<qint64>(m_bytes.size()));
}
