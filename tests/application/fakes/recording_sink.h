#pragma once

#include <weftline/logger/sink.h>

#include <mutex>
#include <string>
#include <vector>

// A log sink that keeps the level and message of every record.
class CRecordingSink : public mlog::sink<wchar_t>
{
public:
    struct Record
    {
        int level;
        std::wstring message;
    };

    void log_string(
        wchar_t const* a_text, std::streamsize a_length, mlog::format_provider<wchar_t> const& a_record) override;
    void write_string(wchar_t const* a_text, std::streamsize a_length) override;

    // The records since the last call, oldest first.
    std::vector<Record> take();
    // Only the records of the given level.
    std::vector<std::wstring> take(int a_level);

private:
    std::mutex m_recordsMutex;
    std::vector<Record> m_records;
};

// The sink the test main installs, with logging on at the highest level.
CRecordingSink& logRecords();
