/*
 * Test doubles that make lifetimes visible: one sets a flag in its destructor, the other writes
 * calls and deletions to a log. Both keep references, so the flag and the log must outlive them.
 */
#pragma once

#include <weftline/defer/defer_base.h>

#include <string>
#include <utility>
#include <vector>

// A deferred that tells when it is destroyed.
class CTrackedDefer : public defer::defer_base
{
public:
    explicit CTrackedDefer(bool& a_destroyed)
        : m_destroyed(a_destroyed)
    {
    }
    ~CTrackedDefer() override { m_destroyed = true; }

private:
    bool& m_destroyed;
};

// Records every call, and its own deletion.
class CRecordingCallback : public defer::Callback
{
public:
    CRecordingCallback(std::vector<std::string>& a_log, std::string a_name)
        : m_log(a_log)
        , m_name(std::move(a_name))
    {
    }
    // Copies share the log and the name, so each copy reports its own deletion.
    CRecordingCallback(CRecordingCallback const&) = default;
    ~CRecordingCallback() override { m_log.push_back("~" + m_name); }

    void call() override { m_log.push_back(m_name); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};
