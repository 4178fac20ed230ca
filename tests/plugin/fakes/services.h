#pragma once

#include "support/fakes/null_services.h"
#include <weftline/logger/object_with_logger.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>

#include <string>
#include <vector>

// The smallest world a plug-in lives in: application <- core <- plug-in
// manager, with the services the core hands out set by the test.

class CFakeGuiCore : public CNullGuiCore
{
};

class CFakeApplication : public CNullZylApplication
{
public:
    Ptr<IGuiCore> guiCore() const override { return gui; }

    Ptr<IGuiCore> gui;
};

class CFakeZylAccount : public CSmartObjectEx<ISmartObject>, public virtual IZylAccount
{
public:
    QString id() const override { return QStringLiteral("zyl://me"); }
    QString storagePath() const override { return QString(); }
};

class CFakeAccountManager : public CSmartObjectEx<ISmartObject>, public virtual IAccountManager
{
public:
    Ptr<IZylAccount> activeZylAccount() override { return active; }

    Ptr<IZylAccount> active;
};

class CFakeMessagePool : public CSmartObjectEx<ISmartObject>, public virtual IMessagePool
{
};

class CFakeCore : public CSmartObjectEx<IZylApplication>, public virtual IZylCore
{
public:
    explicit CFakeCore(Ptr<IZylApplication> const& a_application = Ptr<IZylApplication>())
        : CSmartObjectEx<IZylApplication>(a_application)
    {
    }
    Ptr<IZylApplication> application() override { return check_cast<IZylApplication>(parent()); }
    Ptr<IAccountManager> accountManager() override { return accounts; }
    Ptr<IMessagePool> messagePool() override { return pool; }
    Ptr<IPluginManager> pluginManager() override { return nullptr; }
    Ptr<IImagePathResolver const> imagePathResolver() const override { return nullptr; }
    QString zylStoragePath() const override { return QString(); }
    Ptr<IImageRepository> imageRepository() override { return nullptr; }
    void close(bool) override { }

    Ptr<IAccountManager> accounts;
    Ptr<IMessagePool> pool;
};

using CFakePluginManager = CNullPluginManager;

// Records the name of every object released while a test watches.
std::vector<std::string>& releaseLog();
extern bool g_watchReleases;

template <class Base> class CRecorded : public Base
{
public:
    template <class... Args>
    explicit CRecorded(char const* a_name, Args&&... a_args)
        : Base(std::forward<Args>(a_args)...)
        , m_name(a_name)
    {
    }
    void release() const override
    {
        if (g_watchReleases)
            releaseLog().push_back(m_name);
        Base::release();
    }

private:
    char const* m_name;
};
