/*
 * Looks up a talker's smile table once, in the constructor, going from the core to its plug-in
 * manager to the smiles plug-in; the accessors only hand out what was found.
 */
#include "talkersmiles.h"

#include <weftline/logger/log.h>
#include <zyl/kernel/italker.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/ismilesplugin.h>

namespace NKernel {

CTalkerSmiles::CTalkerSmiles(Ptr<IZylCore> const& a_core, Ptr<ITalker> const& a_talker)
{
    // Each step gives null when the one before it did, so a null core ends in a null table.
    Ptr<IPluginManager> const plugins = a_core ? a_core->pluginManager() : Ptr<IPluginManager>();
    Ptr<ISmilesPlugin> const smiles
        = plugins ? dyn_cast<ISmilesPlugin>(plugins->_plugin(NPluginNames::smiles)) : Ptr<ISmilesPlugin>();
    m_table = smiles ? smiles->table(a_talker) : Ptr<ISmileTable const>();
    if (!m_table) {
        LOG_WARN << L"no smile table for the talker: the text goes without smiles";
    }
}

Ptr<ISmileTable const> CTalkerSmiles::table() const
{
    return m_table;
}

textconvertor::CSmileConvertor const* CTalkerSmiles::convertor() const
{
    return m_table ? m_table->smileConvertor() : nullptr;
}

} // namespace NKernel
