#pragma once

#include "smiletable.h"
#include <weftline/plugin/cplugin.h>
#include <zyl/plugins/ismilesplugin.h>

#include <QHash>
#include <QString>

namespace NSmiles {

// Loads every smile-table file of the smiles folder once, in init(), keeps
// the tables by name (the default table under the empty name) and chooses
// one for each talker.
class CSmilesPlugin : public CPlugin, public virtual ISmilesPlugin
{
public:
    explicit CSmilesPlugin(Ptr<IPluginManager> const& a_manager);
    ~CSmilesPlugin() override;

    bool init() override;
    // Loaded, and never null once init() has run.
    Ptr<ISmileTable const> table(Ptr<ITalker> const& a_talker) const override;

    // The name of the table for the talker: the first non-empty "smile
    // table" of the set "smiles" that names a registered table, asked of
    // the talker, its merged contact and its account, then the account's
    // network; else the empty name of the default table.
    QString smileTableTypeFor(Ptr<ITalker> const& a_talker) const;
    // Null when no table has that name.
    Ptr<CSmileTable> registeredTable(QString const& a_name) const;

private:
    void loadTables();
    void loadTable(QString const& a_path);
    Ptr<CSmileTable> defaultTable();
    Ptr<CSmileTable> makeDefaultTable();
    QString smilesFolder() const;
    // The value of "smile table" when it names a registered table.
    QString registeredChoice(ISmartObject const& a_object, wchar_t const* a_source) const;

    QHash<QString, Ptr<CSmileTable>> m_tables;
    Ptr<CSmileTable> m_defaultTable;
};

} // namespace NSmiles
