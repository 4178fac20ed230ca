#pragma once

#include <weftline/logger/sink.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

// A log sink that keeps every record handed to it: its level, its message,
// and everything the sink wrote for it under its format and filters (empty
// for a record a filter refused).
class CRecordingSink : public mlog::sink<wchar_t>
{
public:
    struct Record
    {
        int level;
        std::wstring message;
        std::wstring written;
        // When the record was handed over.
        std::chrono::steady_clock::time_point at = std::chrono::steady_clock::now();
    };

    void log_string(
        wchar_t const* a_text, std::streamsize a_length, mlog::format_provider<wchar_t> const& a_record) override;
    // Throws while failing is set, as a broken destination would.
    void write_string(wchar_t const* a_text, std::streamsize a_length) override;

    // The records since the last call, oldest first.
    std::vector<Record> take();
    // Only the messages of the given level.
    std::vector<std::wstring> take(int a_level);
    // What was written for each record so far, oldest first; nothing taken.
    std::vector<std::wstring> written() const;

    bool failing = false;

private:
    mutable std::mutex m_recordsMutex;
    std::vector<Record> m_records;
    // The record being written; the module logger hands over one at a time.
    std::wstring m_writing;
};

// The sink the test main installs, with logging on at the highest level.
CRecordingSink& logRecords();
