#include "kernel_world.h"

#include "support/fakes/fake_application.h"
#include "zylaccount.h"
#include <zyl/paths/imagepathresolver.h>

#include <QCoreApplication>

CTestZylCore::CTestZylCore(Ptr<IZylApplication> const& a_application, Ptr<IImagePathResolver const> a_resolver)
    : NKernel::CZylCore(a_application)
    , m_resolver(std::move(a_resolver))
{
}

Ptr<IImagePathResolver const> CTestZylCore::imagePathResolver() const
{
    return m_resolver;
}

Ptr<NKernel::CZylAccount> CTestZylAccountNode::_zylAccount()
{
    return {};
}

Ptr<NKernel::CZylAccount const> CTestZylAccountNode::_zylAccount() const
{
    return {};
}

CKernelWorld::CKernelWorld()
    : application(_new_ptr<IZylApplication>(new CFakeApplication))
{
    Ptr<IImagePathResolver const> const resolver = _new_ptr<IImagePathResolver>(new CImagePathResolver(application));
    core = _new_ptr(new CTestZylCore(application, resolver));
    accountManager = _new_ptr(new NKernel::CAccountManager(core));
    node = _new_ptr(new CTestZylAccountNode(accountManager));
}

CKernelWorld::~CKernelWorld()
{
    node = nullptr;
    accountManager = nullptr;
    core = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString CKernelWorld::avatarsPath() const
{
    return home.zylPath() + QStringLiteral("avatars/");
}
