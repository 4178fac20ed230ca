#pragma once

#include <weftline/logger/object_with_logger.h>
#include <weftline/reference/iterator.h>
#include <weftline/reference/ptr.h>
#include <weftline/smartobject/ismartobject.h>
#include <zyl/plugin/iplugin.h>
#include <zyl/plugin/pluginloaderror.h>
#include <zyl/protocol/protocolrecords.h>

#include <QList>
#include <QListIterator>
#include <QMetaType>
#include <QString>
#include <QtPlugin>

class IAccountsPlugin;
class IHistoryPlugin;
class IProtocol;
class ISecretPlugin;
class ISettingsPlugin;
class IZylCore;
class IZylServerPlugin;

// The parent of every plug-in; its own parent is the kernel core. The
// registry of the plug-ins by name and of the protocols by signature.
class IPluginManager : public virtual ISmartObject, public virtual IObjectWithLogger
{
public:
    // A snapshot: later changes of the registry do not reach it.
    virtual Ptr<IIterator<IPlugin>> pluginsIterator() = 0;
    virtual QListIterator<Ptr<IPlugin>> externalPluginsIterator() = 0;
    // Registers the plug-in under its name and queues it for staged
    // initialisation; false when the name is empty or taken.
    virtual bool addPlugin(Ptr<IPlugin> const& a_plugin) = 0;
    virtual bool preparePlugins() = 0;
    virtual void loadPlugins() = 0;
    virtual void loadExternalPlugins() = 0;
    virtual bool registerPlugin(Ptr<IPlugin> const& a_plugin) = 0;
    // Null when no plug-in has the name.
    virtual Ptr<IPlugin> _plugin(QString const& a_name) const = 0;
    // As _plugin, but a missing plug-in raises PluginNotFoundError.
    virtual Ptr<IPlugin> requiredPlugin(QString const& a_name) const = 0;
    virtual bool unregisterPlugin(Ptr<IPlugin> const& a_plugin) = 0;
    virtual int protocolCount() = 0;
    virtual IProtocol* protocolByIndex(int a_index) = 0;
    virtual IProtocol* protocolBySign(QString const& a_signature) = 0;
    virtual bool canClose() = 0;
    virtual Ptr<IZylServerPlugin> zylServer() = 0;
    virtual Ptr<IHistoryPlugin> history() = 0;
    virtual Ptr<ISettingsPlugin> settings() = 0;
    virtual Ptr<ISecretPlugin> secret() = 0;
    virtual Ptr<IAccountsPlugin> accounts() = 0;
    // Null without a parent; a parent that is not the core fails the check
    // cast.
    virtual Ptr<IZylCore> core() = 0;
    virtual Network normalizeNetwork(QString const& a_network) const = 0;
    virtual Protocol normalizeProtocol(QString const& a_protocol) const = 0;
    virtual QString normalizeAccountUin(QString const& a_uin, Protocol const& a_protocol) const = 0;
    virtual QString normalizeAccountUin(QString const& a_uin, IProtocol* a_protocol) const = 0;
    virtual QString normalizeAccountUin(QString const& a_uin, Network const& a_network) const = 0;
    virtual Protocol defaultProtocol(QString const& a_uin, Network const& a_network) const = 0;
    virtual Network networkForProtocol(Protocol const& a_protocol) const = 0;
    // What failed to load or initialise so far, oldest first; each failure
    // is logged as well. A manager that loads nothing has none.
    virtual QList<PluginLoadError> loadErrors() const { return {}; }

    // The plug-in of that name as the interface T: PluginNotFoundError when
    // there is none, a failed check cast when it is of another type.
    template <class T> Ptr<T> plugin(QString const& a_name) const { return check_cast<T>(requiredPlugin(a_name)); }
};

Q_DECLARE_INTERFACE(IPluginManager, "IPluginManager")

// The name the plug-in manager stands under in Qt signal and slot signatures and
// inside a QVariant.
using PluginManagerPtr = Ptr<IPluginManager>;
Q_DECLARE_METATYPE(PluginManagerPtr)
