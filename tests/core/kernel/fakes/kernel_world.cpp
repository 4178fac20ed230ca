/*
 * Builds a real kernel for one test and takes it down again. The core asks for its path resolver,
 * which points into an installation prefix, and the plug-in manager loads what is installed there.
 * The account factory hangs off the core's account manager, so the core is initialised before
 * "main" is made.
 */
#include "kernel_world.h"

#include "builtin_factories.h"
#include "factory/zylaccountfactory.h"
#include <zyl/paths/imagepathresolver.h>

#include <QCoreApplication>

QString fakeProtocolPrefix()
{
    return QStringLiteral(ZYL_FAKE_PROTOCOL_PREFIX);
}

CTestZylCore::CTestZylCore(
    Ptr<IZylApplication> const& a_application, BuiltinPluginFactories a_builtinPlugins, QString a_prefix)
    : NKernel::CZylCore(a_application, std::move(a_builtinPlugins))
    , m_prefix(std::move(a_prefix))
{
}

Ptr<IImagePathResolver const> CTestZylCore::newPathManager()
{
    return _new_ptr<IImagePathResolver const>(new CImagePathResolver(application(), m_prefix + QStringLiteral("/bin")));
}

KernelWorld::KernelWorld()
    : KernelWorld(fakeProtocolPrefix())
{
}

KernelWorld::KernelWorld(QString const& a_prefix)
    : application(_new_ptr(new CWorldApplication))
{
    QCoreApplication::setApplicationName(QStringLiteral("ZYL"));
    // The scripted built-ins share this state between worlds, so it starts afresh before the
    // factories are handed to the core.
    builtinWorld() = BuiltinWorld();
    core = _new_ptr(new CTestZylCore(application, builtinFactories(), a_prefix));
    application->core = core;
    core->init();
    plugins().loadExternalPlugins();
    zylAccount = check_cast<NKernel::CZylAccount>(manager()._zylAccountFactory()->create(QStringLiteral("main")));
}

KernelWorld::~KernelWorld()
{
    // The core was given the application and the application points back at the core, so that link
    // is cut before the core is let go.
    zylAccount = nullptr;
    application->core = nullptr;
    core = nullptr;
    // Objects released through deleteLater() wait for an event loop, so their deletion is forced
    // here, before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

NKernel::CPluginManager& KernelWorld::plugins() const
{
    return *check_cast<NKernel::CPluginManager>(core->pluginManager());
}

Ptr<NKernel::CAccount> KernelWorld::account(QString const& a_uin) const
{
    return _new_ptr(new NKernel::CAccount(
        core, zylAccount, AccountUin(a_uin), Protocol(QStringLiteral("fake://")), Network(QStringLiteral("fake"))));
}

QString KernelWorld::avatarsPath() const
{
    return home.zylPath() + QStringLiteral("avatars/");
}
