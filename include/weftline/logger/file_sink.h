#pragma once

#include <weftline/logger/sink.h>

#include <QFile>

#include <string>

// The log file, appended to unbuffered in UTF-8, readable by its owner
// alone. A symbolic link, a name that is no regular file and a file of
// another user are not opened; a file that cannot be opened is silent and
// the other sinks go on.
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
