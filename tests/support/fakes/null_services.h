#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/plugin/ipluginmanager.h>

#include <QList>

class IImagePathResolver;
class IImageRepository;
class ISettingsPlugin;
class IZylContact;
class IZylCore;

// An application object and a GUI core that answer nothing; test fakes
// derive from them and override what their test needs.
class CNullZylApplication : public CSmartObjectEx<ISmartObject>, public virtual IZylApplication
{
public:
    Ptr<IZylCore> zylCore() const override;
    Ptr<IGuiCore> guiCore() const override;
    void quit() override;
    void canDestroy() override;
    int exec() override;
    Ptr<IImageRepository> imageRepository() override;
    QDateTime startTime() const override;
    int workTime() const override;
    void changeIcon() override;
    QApplication* application() override;
    Ptr<ISettingsPlugin> settings() override;
    Ptr<IImagePathResolver const> imagePathResolver() const override;
    void addIconAction(QAction*) override;
};

class CNullGuiCore : public CSmartObjectEx<ISmartObject>, public virtual IGuiCore
{
public:
    void popupWarning(QString const&, QString const&) override;
    void login() override;
    void openContactList(Ptr<IZylContact> const&) override;
    void openSettings(int, bool) override;
    void applicationrReActivate() override;
};

// A plug-in manager under a core that registers nothing and finds nothing;
// external plug-ins are the list the test fills.
class CNullPluginManager : public CSmartObjectEx<IZylCore>, public virtual IPluginManager, public CopyLogger
{
public:
    explicit CNullPluginManager(Ptr<IZylCore> const& a_core);

    Ptr<IZylCore> core() override;
    Ptr<IIterator<IPlugin>> pluginsIterator() override;
    QListIterator<Ptr<IPlugin>> externalPluginsIterator() override;
    bool addPlugin(Ptr<IPlugin> const&) override;
    bool preparePlugins() override;
    void loadPlugins() override;
    void loadExternalPlugins() override;
    bool registerPlugin(Ptr<IPlugin> const&) override;
    Ptr<IPlugin> _plugin(QString const&) const override;
    Ptr<IPlugin> requiredPlugin(QString const&) const override;
    bool unregisterPlugin(Ptr<IPlugin> const&) override;
    int protocolCount() override;
    IProtocol* protocolByIndex(int) override;
    IProtocol* protocolBySign(QString const&) override;
    bool canClose() override;
    Ptr<IZylServerPlugin> zylServer() override;
    Ptr<IHistoryPlugin> history() override;
    Ptr<ISettingsPlugin> settings() override;
    Ptr<ISecretPlugin> secret() override;
    Ptr<IAccountsPlugin> accounts() override;
    Network normalizeNetwork(QString const&) const override;
    Protocol normalizeProtocol(QString const&) const override;
    QString normalizeAccountUin(QString const&, Protocol const&) const override;
    QString normalizeAccountUin(QString const&, IProtocol*) const override;
    QString normalizeAccountUin(QString const&, Network const&) const override;
    Protocol defaultProtocol(QString const&, Network const&) const override;
    Network networkForProtocol(Protocol const&) const override;

    QList<Ptr<IPlugin>> external;
};
