/*
 * Keeps log records in memory for tests. log_string() lets the base sink format and filter a
 * record, collects what comes back through write_string() in m_writing, then stores both. The
 * mutex guards the stored records but not m_writing, so records must arrive one at a time.
 */
#include "recording_sink.h"

#include <weftline/logger/format_provider.h>

#include <stdexcept>

void CRecordingSink::log_string(
    wchar_t const* a_text, std::streamsize a_length, mlog::format_provider<wchar_t> const& a_record)
{
    // Without this, a refused record would show the text of the one before it.
    m_writing.clear();
    mlog::sink<wchar_t>::log_string(a_text, a_length, a_record);
    std::wstring message = a_text ? std::wstring(a_text, static_cast<size_t>(a_length)) : std::wstring();
    std::lock_guard<std::mutex> locker(m_recordsMutex);
    // The time is left out, so its default initialiser stamps the record here.
    m_records.push_back({ a_record.get_level(), std::move(message), m_writing });
}

void CRecordingSink::write_string(wchar_t const* a_text, std::streamsize a_length)
{
    if (failing)
        throw std::runtime_error("sink failure");
    m_writing.append(a_text, static_cast<size_t>(a_length));
}

std::vector<CRecordingSink::Record> CRecordingSink::take()
{
    std::lock_guard<std::mutex> locker(m_recordsMutex);
    std::vector<Record> result;
    result.swap(m_records);
    return result;
}

std::vector<std::wstring> CRecordingSink::take(int a_level)
{
    std::vector<std::wstring> result;
    // Empties the whole list: records of other levels are dropped, not kept for a later call.
    for (Record const& record : take()) {
        if (record.level == a_level)
            result.push_back(record.message);
    }
    return result;
}

std::vector<std::wstring> CRecordingSink::written() const
{
    std::lock_guard<std::mutex> locker(m_recordsMutex);
    std::vector<std::wstring> result;
    for (Record const& record : m_records)
        result.push_back(record.written);
    return result;
}

CRecordingSink& logRecords()
{
    static CRecordingSink* const sink = new CRecordingSink; // owned by the module logger
    return *sink;
}
