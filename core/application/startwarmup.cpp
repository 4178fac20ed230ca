#include "startwarmup.h"

#include <zyl/kernel/pluginlibraries.h>

#include <QSslSocket>

#include <fontconfig/fontconfig.h>

CStartWarmUp::CStartWarmUp(QString const& a_pluginFolder)
    : m_worker([this, a_pluginFolder] {
        m_libraries = std::make_unique<NKernel::CMappedPluginLibraries>(a_pluginFolder);
        // Qt's TLS library loading is thread-safe; so is fontconfig's set-up,
        // which Qt's font database asks for at the first text and which then
        // finds its configuration read.
        QSslSocket::supportsSsl();
        FcInit();
    })
{
}

CStartWarmUp::~CStartWarmUp()
{
    m_worker.join();
}
