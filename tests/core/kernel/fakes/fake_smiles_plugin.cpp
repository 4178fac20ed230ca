/*
 * Implements a smile table that passes text through unchanged, and a plug-in that hands out such
 * tables as the test chooses. Both tables are made once, so switching with setTable() only changes
 * which one later calls get.
 */
#include "fake_smiles_plugin.h"

#include <zyl/plugin/pluginnames.h>
#include <zyl/textconvertor/smile_records.h>

#include <QStringList>

CFakeSmileTable::CFakeSmileTable(bool a_withSmile)
{
    // Without the smile the convertor stays as constructed, which gives the empty table.
    if (!a_withSmile)
        return;
    textconvertor::Smile smile { QStringLiteral("smile"), QString(), QString(), {}, {} };
    smile.instances = { textconvertor::Instance { QStringLiteral(":)"), QString(), false } };
    m_convertor.appendSmiles({ smile });
}

QString CFakeSmileTable::allToInternal(QString const& a_text) const
{
    return a_text;
}

QString CFakeSmileTable::allFromInternalToPlaint(QString const& a_text) const
{
    return a_text;
}

QString CFakeSmileTable::allToDisplayHtml(QString const& a_text) const
{
    return a_text;
}

textconvertor::CSmileConvertor const* CFakeSmileTable::smileConvertor() const
{
    return &m_convertor;
}

CFakeSmilesPlugin::CFakeSmilesPlugin(Ptr<IPluginManager> const& a_manager, ETable a_table)
    : TScriptedPlugin<ISmilesPlugin>(a_manager, script())
    , m_smiling(_new_ptr<ISmileTable const>(new CFakeSmileTable(true)))
    , m_empty(_new_ptr<ISmileTable const>(new CFakeSmileTable(false)))
    , m_table(a_table)
{
}

Ptr<ISmileTable const> CFakeSmilesPlugin::table(Ptr<ITalker> const& a_talker) const
{
    // Recorded before the choice, so talkers that get no table are listed too.
    m_asked.append(a_talker);
    switch (m_table) {
    case Smiling:
        return m_smiling;
    case Empty:
        return m_empty;
    case NoTable:
        break;
    }
    return {};
}

void CFakeSmilesPlugin::setTable(ETable a_table)
{
    m_table = a_table;
}

QList<Ptr<ITalker>> const& CFakeSmilesPlugin::asked() const
{
    return m_asked;
}

PluginScript const& CFakeSmilesPlugin::script()
{
    // Static because the constructor passes it to the base class before any member of this object
    // exists.
    static PluginScript const smiles(NPluginNames::smiles);
    return smiles;
}
