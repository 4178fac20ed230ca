#include <zyl/kernel/pluginlibraries.h>

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace NKernel {

namespace {

// What Qt's loader passes to dlopen for QLibrary::ExportExternalSymbolsHint,
// the plug-in manager's hint: a second open of the same file then maps
// nothing and binds nothing.
constexpr int kManagerOpenFlags = RTLD_LAZY | RTLD_GLOBAL;

} // namespace

QStringList pluginLibraries(QString const& a_folder)
{
    QStringList libraries;
    for (QFileInfo const& file : QDir(a_folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
        if (QLibrary::isLibrary(file.absoluteFilePath()))
            libraries << file.absoluteFilePath();
    return libraries;
}

CMappedPluginLibraries::CMappedPluginLibraries(QString const& a_folder)
{
    for (QString const& library : pluginLibraries(a_folder))
        if (void* const handle = dlopen(QFile::encodeName(library).constData(), kManagerOpenFlags))
            m_handles.push_back(handle);
}

CMappedPluginLibraries::~CMappedPluginLibraries()
{
    for (void* const handle : m_handles)
        dlclose(handle);
}

} // namespace NKernel
