#include "zylcore.h"

#include "accountmanager.h"
#include "messagepool/messagepool.h"
#include "notbuilt.h"
#include "pluginmanager.h"
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/application/izylapplication.h>

namespace NKernel {

CZylCoreNode::CZylCoreNode(Ptr<ISmartObject> const& a_application)
    : CSmartObjectEx<ISmartObject>(a_application)
{
}

CZylCoreNode::~CZylCoreNode() = default;

CZylCore::CZylCore(Ptr<IZylApplication> const& a_application)
    : CZylCoreNode(a_application)
{
}

CZylCore::~CZylCore() = default;

Ptr<IAccountManager> CZylCore::accountManager()
{
    return m_accountManager;
}

Ptr<IPluginManager> CZylCore::pluginManager()
{
    return m_pluginManager;
}

Ptr<IMessagePool> CZylCore::messagePool()
{
    return m_messagePool;
}

Ptr<IImageRepository> CZylCore::imageRepository()
{
    Ptr<IZylApplication> const application = check_cast<IZylApplication>(parent().get());
    return application ? application->imageRepository() : Ptr<IImageRepository>();
}

Ptr<IZylApplication> CZylCore::application()
{
    return check_cast<IZylApplication>(parent());
}

Ptr<IImagePathResolver const> CZylCore::imagePathResolver() const
{
    return m_imagePathResolver;
}

Ptr<CAccountManager> CZylCore::_accountManager() const
{
    return m_accountManager;
}

Ptr<CMessagePool> CZylCore::_messagePool() const
{
    return m_messagePool;
}

void CZylCore::init()
{
    Ptr<CZylCore> const self = _this_ptr(this);
    m_accountManager = _new_ptr(new CAccountManager(self));
    m_accountManager->init();
    m_pluginManager = newPluginManager();
    m_messagePool = _new_ptr(new CMessagePool(self));
    m_messagePool->init();
    m_imagePathResolver = newPathManager();
}

void CZylCore::closeQuery(bool)
{
    ZYL_NOT_BUILT();
}

void CZylCore::close(bool)
{
    ZYL_NOT_BUILT();
}

QString CZylCore::zylStoragePath() const
{
    ZYL_NOT_BUILT();
}

void CZylCore::loadStaticPlugins()
{
    ZYL_NOT_BUILT();
}

Ptr<CPluginManager> CZylCore::newPluginManager()
{
    ZYL_NOT_BUILT();
}

Ptr<IImagePathResolver const> CZylCore::newPathManager()
{
    ZYL_NOT_BUILT();
}

void CZylCore::onZylAccountDisconected()
{
    ZYL_NOT_BUILT();
}

void CZylCore::pluginManagerClosed()
{
    ZYL_NOT_BUILT();
}

} // namespace NKernel
