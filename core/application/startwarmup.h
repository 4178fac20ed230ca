#pragma once

#include <QString>

#include <memory>
#include <thread>

namespace NKernel {
class CMappedPluginLibraries;
}

// What the start will need and what may be done off the GUI thread while
// the program waits for the start: the plug-in folder's libraries mapped
// and bound, the TLS library loaded and fontconfig's configuration and
// caches read.
// The start's own steps then find them ready; what they do and log, and in
// which order, stays theirs. The libraries stay mapped until the object
// goes, once the plug-in manager holds them itself.
class CStartWarmUp
{
public:
    explicit CStartWarmUp(QString const& a_pluginFolder);
    // Waits for the worker: it reads files of the installation only.
    ~CStartWarmUp();
    CStartWarmUp(CStartWarmUp const&) = delete;
    CStartWarmUp& operator=(CStartWarmUp const&) = delete;

private:
    std::unique_ptr<NKernel::CMappedPluginLibraries> m_libraries;
    std::thread m_worker;
};
