/*
 * Keeps sink output in memory: the base class's log_string sends its pieces to write_string, and
 * their sum is stored as one record.
 */
#pragma once

#include <weftline/logger/sink.h>

#include <stdexcept>
#include <string>
#include <vector>

// Keeps every write; a record is everything written between two records.
class RecordingSink : public mlog::sink<wchar_t>
{
public:
    void write_string(wchar_t const* a_text, std::streamsize a_length) override
    {
        if (failing)
            throw std::runtime_error("sink failure");
        written.append(a_text, static_cast<size_t>(a_length));
    }
    void log_string(
        wchar_t const* a_text, std::streamsize a_length, mlog::format_provider<wchar_t> const& a_record) override
    {
        // A record for which nothing is written is kept as an empty string; one whose writing
        // throws is not kept.
        written.clear();
        mlog::sink<wchar_t>::log_string(a_text, a_length, a_record);
        records.push_back(written);
    }

    bool failing = false;
    std::wstring written;
    std::vector<std::wstring> records;
};
