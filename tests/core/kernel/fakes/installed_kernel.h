#pragma once

#include "accountmanager.h"
#include "core/kernel/fakeprotocol/fakeprotocolcontrol.h"
#include "kernel_world.h"
#include "pluginmanager.h"
#include "zylaccount.h"
#include "zylcore.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>

class IGuiCore;
class ISettingsPlugin;

// A real core whose folders are those of an installation prefix.
class CInstalledZylCore : public NKernel::CZylCore
{
public:
    CInstalledZylCore(Ptr<IZylApplication> const& a_application, BuiltinPluginFactories a_builtins, QString a_prefix);

    Ptr<IImagePathResolver const> newPathManager() override;

private:
    QString m_prefix;
};

// The kernel as the program runs it, under a temporary HOME: a real core with
// the real settings plug-in among the scripted built-in ones, the GUI core
// the test gives, and an installation made for the test whose lib/zyl holds
// the fake protocol plug-in and the given staged libraries, all loaded and
// taken through their life cycle by the plug-in manager. The Zyl account
// "main" is made by its factory and active. The settings plug-in finds its
// translation modules in the given folders; the given built-in factories
// take the place of the scripted ones of the same names.
class InstalledKernel
{
public:
    InstalledKernel(QStringList const& a_libraries, Ptr<IGuiCore> const& a_gui,
        QStringList const& a_translationFolders = {}, BuiltinPluginFactories const& a_builtins = {});
    ~InstalledKernel();
    InstalledKernel(InstalledKernel const&) = delete;
    InstalledKernel& operator=(InstalledKernel const&) = delete;

    NKernel::CPluginManager& plugins() const;
    NKernel::CAccountManager& manager() const;
    Ptr<ISettingsPlugin> settings() const;
    // A protocol account "fake://" made by the account factory and attached
    // to the Zyl account; its fake connection is lastConnection().
    Ptr<NKernel::CAccount> makeAccount(QString const& a_uin);
    IFakeConnectionControl& lastConnection() const;
    // Runs the event loop until the condition holds, for at most five
    // seconds of it.
    bool waitFor(std::function<bool()> const& a_condition) const;

    CTempHome home;
    QTemporaryDir prefix;
    Ptr<CWorldApplication> application;
    Ptr<CInstalledZylCore> core;
    Ptr<NKernel::CZylAccount> zylAccount;
    IFakeProtocolControl* control = nullptr;
};
