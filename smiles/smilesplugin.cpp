/*
 * Brings the smile plug-in up and hands out its tables. init() names the plug-in and fills the
 * registry through loadTables(); table() then turns a talker into a registry name and that name
 * into a table. Lookups add nothing to the registry, so before init() a request yields null.
 */
#include "smilesplugin.h"

#include <weftline/logger/log.h>
#include <zyl/plugin/pluginnames.h>

namespace NSmiles {

CSmilesPlugin::CSmilesPlugin(Ptr<IPluginManager> const& a_manager)
    : CPlugin(a_manager)
{
    tags()->set_tag(L"plugin", L"smiles");
    LOG_INFO << L"[CONSTUCTOR] ";
}

CSmilesPlugin::~CSmilesPlugin()
{
    LOG_TRACE << L"[DESTUCTOR] ";
}

bool CSmilesPlugin::init()
{
    LOG_INFO << L"[begin] " << L"[INIT] ";
    if (!CPlugin::init())
        return false;
    QString const info = QString::fromLatin1(pluginInfoProperties);
    setPropertyValue(Value_Author, QStringLiteral("Zyl developers"), info);
    setPropertyValue(Value_Name, NPluginNames::smiles, info);
    loadTables();
    LOG_INFO << L"[end] " << L"[INIT] ";
    return true;
}

Ptr<ISmileTable const> CSmilesPlugin::table(Ptr<ITalker> const& a_talker) const
{
    Ptr<CSmileTable> const table = registeredTable(smileTableTypeFor(a_talker));
    // A default table that found no file may still be unloaded here: its empty path fails to open,
    // the error is dropped, and it counts as loaded with no smiles.
    if (table)
        table->prepare();
    return table;
}

Ptr<CSmileTable> CSmilesPlugin::registeredTable(QString const& a_name) const
{
    return m_tables.value(a_name);
}

} // namespace NSmiles
