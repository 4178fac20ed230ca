#pragma once

#include "accountmanager.h"
#include "paths/fakes/temp_home.h"
#include "zylaccount/zylaccountnode.h"
#include "zylcore.h"

#include <zyl/application/iimagepathresolver.h>

// A core that answers the real image path resolver, made for the test.
class CTestZylCore : public NKernel::CZylCore
{
public:
    CTestZylCore(Ptr<IZylApplication> const& a_application, Ptr<IImagePathResolver const> a_resolver);

    Ptr<IImagePathResolver const> imagePathResolver() const override;

private:
    Ptr<IImagePathResolver const> m_resolver;
};

// A Zyl account node that is no whole Zyl account.
class CTestZylAccountNode : public NKernel::CZylAccountNode
{
public:
    using NKernel::CZylAccountNode::CZylAccountNode;

    Ptr<NKernel::CZylAccount> _zylAccount() override;
    Ptr<NKernel::CZylAccount const> _zylAccount() const override;
};

// The smallest kernel a Zyl account node lives in, under a temporary HOME:
// the core, its account manager and the node.
class CKernelWorld
{
public:
    CKernelWorld();
    ~CKernelWorld();

    // The per-user folder's avatars folder, with a trailing separator.
    QString avatarsPath() const;

    CTempHome home;
    Ptr<IZylApplication> application;
    Ptr<CTestZylCore> core;
    Ptr<NKernel::CAccountManager> accountManager;
    Ptr<CTestZylAccountNode> node;
};
