#pragma once

#include <weftline/reference/weak.h>
#include <zyl/textconvertor/smile_convertor.h>
#include <zyl/textconvertor/smile_records.h>
#include <zyl/textconvertor/smile_table.h>

#include <QList>
#include <QString>

namespace NSmiles {

class CSmilesPlugin;

// The smiles of one table file, with those of its related tables taken in
// from the plug-in's registry when it loads: the table's own first, then
// each related table's in walk order ("a.b" takes in "a", then the default
// table under the empty name).
class CSmileTable : public ISmileTable
{
public:
    // Weak: the plug-in's registry holds the table, so a strong link back
    // would keep both alive for ever.
    explicit CSmileTable(Ptr<CSmilesPlugin> const& a_plugin);
    ~CSmileTable() override;

    // Reads the file's name unless a_skipName (the default table has
    // none), then loads the table from the file. Raises the reading errors.
    void preload(QString const& a_path, bool a_skipName);
    // Loads the table unless it is loaded.
    void prepare() const;

    QString const& name() const { return m_name; }
    QList<textconvertor::Smile> const& ownSmiles() const { return m_smiles; }

    // Not supported: fails with the assertion "no case assert".
    QString allToInternal(QString const& a_text) const override;
    QString allFromInternalToPlaint(QString const& a_text) const override;
    QString allToDisplayHtml(QString const& a_text) const override;
    textconvertor::CSmileConvertor const* smileConvertor() const override;

private:
    void load() const;
    void loadSchema() const;
    void takeInRelatedTables() const;

    weak_link<CSmilesPlugin> m_plugin;
    mutable textconvertor::CSmileConvertor m_convertor;
    mutable QList<textconvertor::Smile> m_smiles;
    QString m_name;
    QString m_path;
    mutable bool m_loaded = false;
};

// The name a table of that name next takes in: the text before its last
// ".", or the empty name once no "." is left.
QString relatedTableName(QString const& a_name);

} // namespace NSmiles
