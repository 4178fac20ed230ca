#pragma once

#include <weftline/logger/sink.h>

#include <QFile>

#include <string>

// The log file, appended to unbuffered in UTF-8. A file that cannot be
// opened is silent; the other sinks go on.
class qtFile_debug_sink : public mlog::sink<wchar_t>
{
public:
    explicit qtFile_debug_sink(QString const& a_fileName);
    ~qtFile_debug_sink() override;

    void write_string(wchar_t const* a_text, std::streamsize a_length) override;

private:
    std::string m_bytes;
    QFile m_file;
};
