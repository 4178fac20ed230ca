#include "null_services.h"

#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugins/iaccountsplugin.h>
#include <zyl/plugins/ihistoryplugin.h>
#include <zyl/plugins/isecretplugin.h>
#include <zyl/plugins/izylserverplugin.h>
#include <zyl/settings/isettingsplugin.h>

Ptr<IZylCore> CNullZylApplication::zylCore() const
{
    return {};
}
Ptr<IGuiCore> CNullZylApplication::guiCore() const
{
    return {};
}
void CNullZylApplication::quit() { }
void CNullZylApplication::canDestroy() { }
int CNullZylApplication::exec()
{
    return 0;
}
Ptr<IImageRepository> CNullZylApplication::imageRepository()
{
    return {};
}
QDateTime CNullZylApplication::startTime() const
{
    return {};
}
int CNullZylApplication::workTime() const
{
    return 0;
}
void CNullZylApplication::changeIcon() { }
QApplication* CNullZylApplication::application()
{
    return nullptr;
}
Ptr<ISettingsPlugin> CNullZylApplication::settings()
{
    return {};
}
Ptr<IImagePathResolver const> CNullZylApplication::imagePathResolver() const
{
    return {};
}
void CNullZylApplication::addIconAction(QAction*) { }

void CNullGuiCore::popupWarning(QString const&, QString const&) { }
void CNullGuiCore::login() { }
void CNullGuiCore::openContactList(Ptr<IZylContact> const&) { }
void CNullGuiCore::openSettings(int, bool) { }
void CNullGuiCore::applicationrReActivate() { }

CNullPluginManager::CNullPluginManager(Ptr<IZylCore> const& a_core)
    : CSmartObjectEx<IZylCore>(a_core)
{
    tags()->set_tag(L"submodule", L"plugin manager");
}

Ptr<IZylCore> CNullPluginManager::core()
{
    return check_cast<IZylCore>(parent());
}
Ptr<IIterator<IPlugin>> CNullPluginManager::pluginsIterator()
{
    return {};
}
QListIterator<Ptr<IPlugin>> CNullPluginManager::externalPluginsIterator()
{
    return QListIterator<Ptr<IPlugin>>(external);
}
bool CNullPluginManager::addPlugin(Ptr<IPlugin> const&)
{
    return false;
}
bool CNullPluginManager::preparePlugins()
{
    return false;
}
void CNullPluginManager::loadPlugins() { }
void CNullPluginManager::loadExternalPlugins() { }
bool CNullPluginManager::registerPlugin(Ptr<IPlugin> const&)
{
    return false;
}
Ptr<IPlugin> CNullPluginManager::_plugin(QString const&) const
{
    return {};
}
Ptr<IPlugin> CNullPluginManager::requiredPlugin(QString const&) const
{
    return {};
}
bool CNullPluginManager::unregisterPlugin(Ptr<IPlugin> const&)
{
    return false;
}
int CNullPluginManager::protocolCount()
{
    return 0;
}
IProtocol* CNullPluginManager::protocolByIndex(int)
{
    return nullptr;
}
IProtocol* CNullPluginManager::protocolBySign(QString const&)
{
    return nullptr;
}
bool CNullPluginManager::canClose()
{
    return true;
}
Ptr<IZylServerPlugin> CNullPluginManager::zylServer()
{
    return {};
}
Ptr<IHistoryPlugin> CNullPluginManager::history()
{
    return {};
}
Ptr<ISettingsPlugin> CNullPluginManager::settings()
{
    return {};
}
Ptr<ISecretPlugin> CNullPluginManager::secret()
{
    return {};
}
Ptr<IAccountsPlugin> CNullPluginManager::accounts()
{
    return {};
}
Network CNullPluginManager::normalizeNetwork(QString const&) const
{
    return {};
}
Protocol CNullPluginManager::normalizeProtocol(QString const&) const
{
    return {};
}
QString CNullPluginManager::normalizeAccountUin(QString const&, Protocol const&) const
{
    return {};
}
QString CNullPluginManager::normalizeAccountUin(QString const&, IProtocol*) const
{
    return {};
}
QString CNullPluginManager::normalizeAccountUin(QString const&, Network const&) const
{
    return {};
}
Protocol CNullPluginManager::defaultProtocol(QString const&, Network const&) const
{
    return {};
}
Network CNullPluginManager::networkForProtocol(Protocol const&) const
{
    return {};
}
