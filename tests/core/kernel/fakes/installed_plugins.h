#pragma once

#include "fake_core.h"
#include "pluginmanager.h"
#include "support/fakes/fake_application.h"
#include <zyl/paths/imagepathresolver.h>

#include <QCoreApplication>

// The kernel's plug-in manager on a fake core, with the external plug-ins
// of an installation prefix (<prefix>/bin, <prefix>/lib/zyl,
// <prefix>/share/zyl) loaded, as the program loads them.
class CInstalledPlugins
{
public:
    explicit CInstalledPlugins(QString const& a_prefix)
    {
        QCoreApplication::setApplicationName(QStringLiteral("ZYL"));
        m_core->manager = manager;
        m_core->resolver = _new_ptr<IImagePathResolver>(new CImagePathResolver(m_application, a_prefix + "/bin"));
        manager->loadExternalPlugins();
    }
    ~CInstalledPlugins()
    {
        manager = nullptr;
        m_core = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CInstalledPlugins(CInstalledPlugins const&) = delete;
    CInstalledPlugins& operator=(CInstalledPlugins const&) = delete;

private:
    Ptr<IZylApplication> m_application = _new_ptr<IZylApplication>(new CFakeApplication);
    Ptr<CFakeCore> m_core = _new_ptr(new CFakeCore);

public:
    Ptr<NKernel::CPluginManager> manager = _new_ptr(new NKernel::CPluginManager(m_core, {}));
};
