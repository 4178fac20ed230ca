/*
 * Keeps what is logged under a mutex, so that threads may log while another collects, and hands it
 * over by emptying the store.
 */
#include "recording_sink.h"

#include <weftline/logger/format_provider.h>

void CRecordingSink::log_string(
    wchar_t const* a_text, std::streamsize a_length, mlog::format_provider<wchar_t> const& a_record)
{
    std::lock_guard<std::mutex> locker(m_recordsMutex);
    m_records.push_back({ a_record.get_level(), std::wstring(a_text, static_cast<size_t>(a_length)) });
}

// Text that comes without a record has no level to keep, so it is dropped.
void CRecordingSink::write_string(wchar_t const*, std::streamsize) { }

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
    // This empties the whole store: records of other levels are lost to later calls.
    for (Record const& record : take()) {
        if (record.level == a_level)
            result.push_back(record.message);
    }
    return result;
}

CRecordingSink& logRecords()
{
    static CRecordingSink* const sink = new CRecordingSink; // owned by the module logger
    return *sink;
}
