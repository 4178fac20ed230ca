#pragma once

#include "scripted_plugin.h"
#include <zyl/kernel/italker.h>
#include <zyl/plugins/ismilesplugin.h>
#include <zyl/textconvertor/smile_convertor.h>

// A smile table whose convertor knows ":)" as the smile "smile", or no smile
// at all.
class CFakeSmileTable : public ISmileTable
{
public:
    explicit CFakeSmileTable(bool a_withSmile);

    QString allToInternal(QString const& a_text) const override;
    QString allFromInternalToPlaint(QString const& a_text) const override;
    QString allToDisplayHtml(QString const& a_text) const override;
    textconvertor::CSmileConvertor const* smileConvertor() const override;

private:
    textconvertor::CSmileConvertor m_convertor;
};

// The smiles plug-in of the kernel tests, registered as "smiles"; it gives
// every talker the table the test chose, or none.
class CFakeSmilesPlugin : public TScriptedPlugin<ISmilesPlugin>
{
public:
    enum ETable
    {
        Smiling,
        Empty,
        NoTable,
    };

    CFakeSmilesPlugin(Ptr<IPluginManager> const& a_manager, ETable a_table);

    Ptr<ISmileTable const> table(Ptr<ITalker> const& a_talker) const override;
    void setTable(ETable a_table);
    // The talkers asked about, in order.
    QList<Ptr<ITalker>> const& asked() const;

private:
    static PluginScript const& script();

    Ptr<ISmileTable const> m_smiling;
    Ptr<ISmileTable const> m_empty;
    ETable m_table;
    mutable QList<Ptr<ITalker>> m_asked;
};
