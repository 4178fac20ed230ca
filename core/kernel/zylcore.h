#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/builtinpluginfactories.h>

namespace NKernel {

class CAccountManager;
class CMessagePool;
class CPluginManager;

// The lower layer of the core: its place under the application and the
// message pool.
class CZylCoreNode : public CSmartObjectEx<ISmartObject>
{
public:
    explicit CZylCoreNode(Ptr<ISmartObject> const& a_application);
    ~CZylCoreNode() override;

protected:
    Ptr<CMessagePool> m_messagePool;
};

// The root of the kernel's object tree.
class CZylCore : public CZylCoreNode, public CopyLogger, public virtual IZylCore
{
    Q_OBJECT
public:
    // a_builtinPlugins makes the built-in plug-ins: those the plug-in
    // manager loads and the history plug-in the core adds itself.
    explicit CZylCore(
        Ptr<IZylApplication> const& a_application, BuiltinPluginFactories a_builtinPlugins = BuiltinPluginFactories());
    ~CZylCore() override;

    // Makes the account manager, the plug-in manager, the message pool and
    // the path resolver; the core must already be held.
    void init();

    Ptr<IAccountManager> accountManager() override;
    Ptr<IPluginManager> pluginManager() override;
    Ptr<IMessagePool> messagePool() override;
    Ptr<IImageRepository> imageRepository() override;
    void closeQuery(bool a_force) override;
    void close(bool a_force) override;
    QString zylStoragePath() const override;
    Ptr<IZylApplication> application() override;
    Ptr<IImagePathResolver const> imagePathResolver() const override;
    void loadStaticPlugins() override;

    virtual Ptr<CPluginManager> newPluginManager();
    virtual Ptr<IImagePathResolver const> newPathManager();

    Ptr<CAccountManager> _accountManager() const;
    Ptr<CMessagePool> _messagePool() const;

public slots:
    void onZylAccountDisconected();

signals:
    void invalideAccountPassword(AccountPtr a_account);

private:
    void pluginManagerClosed();

    Ptr<CPluginManager> m_pluginManager;
    Ptr<CAccountManager> m_accountManager;
    Ptr<IImagePathResolver const> m_imagePathResolver;
    BuiltinPluginFactories m_builtinPlugins;
};

} // namespace NKernel
