#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace NKernel {

// The libraries of the plug-in folder, in the order the plug-in manager
// loads them.
QStringList pluginLibraries(QString const& a_folder);

// Maps the folder's libraries in as the plug-in manager's loader does, from
// any thread, so that its later load on the GUI thread only finds them
// mapped and bound. A file that does not load is skipped: the manager's own
// load reports it. The handles keep the libraries until they are released.
class CMappedPluginLibraries
{
public:
    explicit CMappedPluginLibraries(QString const& a_folder);
    ~CMappedPluginLibraries();
    CMappedPluginLibraries(CMappedPluginLibraries const&) = delete;
    CMappedPluginLibraries& operator=(CMappedPluginLibraries const&) = delete;

    int count() const { return int(m_handles.size()); }

private:
    std::vector<void*> m_handles;
};

} // namespace NKernel
