#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/plugin/iplugin.h>
#include <zyl/plugin/ipluginmanager.h>

class IAccountManager;
class IImagePathResolver;
class IMessagePool;
class IZylAccount;
class IZylApplication;

// The name of the plug-in's information set ("info"), with the keys "name"
// and "author".
extern char const pluginInfoProperties[];

// The base of every plug-in: defaults for the whole life cycle, a weak link
// to the plug-in manager, the manager's logger and a copy of its tags.
// The service accessors go plug-in manager -> core -> service and answer
// null as soon as a link of that chain is missing.
class CPlugin : public CSmartObjectEx<IPluginManager>, public virtual IPlugin, public CopyLogger
{
    Q_OBJECT
    Q_INTERFACES(IPlugin CopyLogger)

public:
    explicit CPlugin(Ptr<IPluginManager> const& a_manager);
    ~CPlugin() override;

    // Sets "author" to "No author".
    bool init() override;
    // Wires the plug-in up at stage 0, the only stage the base knows.
    int init(int a_stage) override;
    void setupInterconnections() override;
    void start() override;
    bool finish() override;
    CPropertiesContainer const& pluginInfo() const override;
    // Already succeeded: the base has nothing to close.
    sequence::deferred_result<void> close() override;
    Ptr<IZylCore> core() const override;
    QList<QWidget*> settingWidgets() override;
    QList<QWidget*> settingWidgetsForSpecialPage(int a_page) override;

    // Null when the manager is gone or dying.
    Ptr<IPluginManager> pluginManager() const;
    Ptr<IImagePathResolver const> imagePathResolver() const;
    Ptr<IMessagePool> messageManager() const;
    Ptr<IZylApplication> application() const;
    Ptr<IAccountManager> accountManager() const;
    Ptr<IZylAccount> activeZylAccount() const;
};
