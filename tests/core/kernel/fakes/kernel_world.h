#pragma once

#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "factory/contactfactory.h"
#include "factory/zylaccountfactory.h"
#include "factory/zylcontacfactory.h"
#include "factory/zylcontactgroupfactory.h"
#include "paths/fakes/temp_home.h"
#include "pluginmanager.h"
#include "support/assertion.h"
#include "support/fakes/fake_application.h"
#include "zylaccount.h"
#include "zylcontactgroup.h"
#include "zylcore.h"

#include <string>
#include <utility>

// The application under the test kernel; counts the core's calls of
// canDestroy().
class CWorldApplication : public CFakeApplication
{
public:
    void canDestroy() override { ++canDestroyCalls; }

    int canDestroyCalls = 0;
};

// The installation prefix of the fake protocol plug-in.
QString fakeProtocolPrefix();

// A real core whose folders are those of an installation prefix.
class CTestZylCore : public NKernel::CZylCore
{
public:
    CTestZylCore(Ptr<IZylApplication> const& a_application, BuiltinPluginFactories a_builtinPlugins,
        QString a_prefix = fakeProtocolPrefix());

    Ptr<IImagePathResolver const> newPathManager() override;

private:
    QString const m_prefix;
};

// The kernel every kernel test runs in, under a temporary HOME: a real,
// initialised core whose plug-in manager has loaded the external plug-ins of
// an installation prefix, by default the fake protocol plug-in ("fake://",
// "fakemail://"), and one Zyl account "main" made by its factory. The
// built-in plug-ins are the scripted ones of builtinWorld(). Everything made
// is released, and deleted, with the world.
class KernelWorld
{
public:
    KernelWorld();
    explicit KernelWorld(QString const& a_prefix);
    ~KernelWorld();
    KernelWorld(KernelWorld const&) = delete;
    KernelWorld& operator=(KernelWorld const&) = delete;

    NKernel::CAccountManager& manager() const { return *core->_accountManager(); }
    NKernel::CPluginManager& plugins() const;
    // A protocol account "fake://" of the Zyl account, neither initialised
    // nor attached.
    Ptr<NKernel::CAccount> account(QString const& a_uin) const;
    // The per-user folder's avatars folder, with a trailing separator.
    QString avatarsPath() const;

    CTempHome home;
    Ptr<CWorldApplication> application;
    Ptr<CTestZylCore> core;
    Ptr<NKernel::CZylAccount> zylAccount;
};

// True when the call fails the recoverable assertion on that expression.
template <class Call> bool failsAssertion(Call&& a_call, std::string const& a_expression)
{
    return failedAssertion(std::forward<Call>(a_call)).find('"' + a_expression + '"') != std::string::npos;
}
