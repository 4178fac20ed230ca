#pragma once

#include "account.h"
#include "accountmanager.h"
#include "contact.h"
#include "factory/contactfactory.h"
#include "factory/zylaccountfactory.h"
#include "factory/zylcontacfactory.h"
#include "factory/zylcontactgroupfactory.h"
#include "pluginmanager.h"
#include "zylaccount.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <zyl/application/iimagepathresolver.h>

#include <QCoreApplication>

// A core whose own services are the account manager with its factories and
// the message pool: no plug-in manager and no path resolver.
class CInitedTestCore : public NKernel::CZylCore
{
public:
    CInitedTestCore()
        : NKernel::CZylCore(Ptr<IZylApplication>())
    {
    }

    Ptr<NKernel::CPluginManager> newPluginManager() override { return {}; }
    Ptr<IImagePathResolver const> newPathManager() override { return {}; }
};

// A whole Zyl account as the node tests need it: an initialised core, and a
// Zyl account made by its factory. Everything made is released, and
// deleted, with the world.
class ZylAccountWorld
{
public:
    ZylAccountWorld()
    {
        core->init();
        zylAccount = check_cast<NKernel::CZylAccount>(
            core->_accountManager()->_zylAccountFactory()->create(QStringLiteral("main")));
    }
    ZylAccountWorld(ZylAccountWorld const&) = delete;
    ZylAccountWorld& operator=(ZylAccountWorld const&) = delete;
    ~ZylAccountWorld()
    {
        zylAccount = nullptr;
        core = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A protocol account of the Zyl account, not attached to it.
    Ptr<NKernel::CAccount> account(QString const& a_uin) const
    {
        return _new_ptr(new NKernel::CAccount(
            core, zylAccount, AccountUin(a_uin), Protocol(QStringLiteral("fake://")), Network(QStringLiteral("fake"))));
    }

    Ptr<CInitedTestCore> core = _new_ptr(new CInitedTestCore);
    Ptr<NKernel::CZylAccount> zylAccount;
};
