/*
 * Gives tests a plug-in manager whose answers come from two public members, which a test fills
 * directly and the overrides read at each call, so a later change shows up in the next iterator or
 * server pointer handed out.
 */
#pragma once

#include "support/fakes/fake_kernel.h"
#include "support/fakes/memory_keystore.h"
#include "support/fakes/null_services.h"
#include <weftline/logger/object_with_logger.h>
#include <weftline/smartobject/smartobject.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/imessagepool.h>
#include <zyl/kernel/izylaccount.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugins/iaccountsplugin.h>
#include <zyl/plugins/ihistoryplugin.h>
#include <zyl/plugins/isecretplugin.h>
#include <zyl/plugins/izylserverplugin.h>

#include <QObject>

// Registers nothing; pluginsIterator() walks the list the test sets.
class CFakePluginManager : public CNullPluginManager
{
public:
    using CNullPluginManager::CNullPluginManager;

    Ptr<IIterator<IPlugin>> pluginsIterator() override;
    QListIterator<Ptr<IPlugin>> externalPluginsIterator() override { return QListIterator<Ptr<IPlugin>>(registered); }
    Ptr<IZylServerPlugin> zylServer() override { return server; }

    QList<Ptr<IPlugin>> registered;
    // Null until a test sets it, and until then zylServer() returns null as well.
    Ptr<IZylServerPlugin> server;
};
