/*
 * Reads one table file into smiles and feeds them, with those of the related tables, to a
 * convertor. preload() checks the file, sets the name and path and then calls prepare(), which
 * runs load() only while m_loaded is false. Loading is const and works on mutable members, so that
 * a table handed out as const can still load on its first use.
 */
#include "smiletable.h"

#include "smilesplugin.h"
#include "smiletableerrors.h"
#include "smiletablereader.h"
#include "tags.h"
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>

#include <QDebug>

#include <memory>

namespace NSmiles {

CSmileTable::CSmileTable(Ptr<CSmilesPlugin> const& a_plugin)
    : m_plugin(a_plugin)
{
}

CSmileTable::~CSmileTable() = default;

void CSmileTable::preload(QString const& a_path, bool a_skipName)
{
    QDomElement const root = loadSmilesSchema(a_path);
    if (!a_skipName) {
        QDomElement const name = root.firstChildElement(NTags::nameTag);
        // Exactly one "name" child with text is required: none, an empty one or a second one
        // refuses the file.
        if (name.isNull() || name.text().isEmpty() || !name.nextSiblingElement(NTags::nameTag).isNull()) {
            LOG_ERROR << L"error name element";
            throw new smileTableInvalieError();
        }
        m_name = name.text();
    }
    // The path is set only after the file has read as a smile table, and before prepare(), because
    // loadSchema() opens the file again by this path.
    m_path = a_path;
    m_loaded = false;
    prepare();
}

void CSmileTable::prepare() const
{
    if (!m_loaded)
        load();
}

// Sets m_loaded even after a failed read, so a broken file is tried once and not again at each
// request.
void CSmileTable::load() const
{
    LOG_TRACE << m_name.toStdWString();
    try {
        loadSchema();
    } catch (smileTableLoadError* a_error) {
        // Logged where it was raised; the table keeps what it read.
        std::unique_ptr<smileTableLoadError> const dropped(a_error);
    }
    m_convertor.appendSmiles(m_smiles);
    takeInRelatedTables();
    m_loaded = true;
}

void CSmileTable::loadSchema() const
{
    LOG_TRACE << L"load scheme for smiletable " << m_name.toStdWString();
    m_smiles.clear();
    QDomElement const root = loadSmilesSchema(m_path);
    for (QDomElement smile = root.firstChildElement(NTags::smileTag); !smile.isNull();
         smile = smile.nextSiblingElement(NTags::smileTag))
        m_smiles.append(loadSmile(smile));
}

// For "a.b.c" the walk looks up "a.b", "a" and then the empty name. The loop tests the name before
// shortening it, so the empty name still gets its turn, while the default table, whose own name is
// empty, never enters the loop. Names only get shorter, so the nested prepare() calls come to an
// end.
void CSmileTable::takeInRelatedTables() const
{
    Ptr<CSmilesPlugin> const plugin = *m_plugin;
    QString related = m_name;
    while (!related.isEmpty()) {
        related = relatedTableName(related);
        qDebug().noquote() << "load schema:" << related;
        if (!plugin)
            continue;
        if (Ptr<CSmileTable> const table = plugin->registeredTable(related)) {
            table->prepare();
            // Only the table's own smiles are taken: this walk visits the farther tables itself,
            // and their smiles would otherwise come in twice.
            m_convertor.appendSmiles(table->ownSmiles());
        }
    }
}

QString CSmileTable::allToInternal(QString const&) const
{
    ZYL_ASSERT_FAIL("no case assert");
}

QString CSmileTable::allFromInternalToPlaint(QString const& a_text) const
{
    return a_text;
}

QString CSmileTable::allToDisplayHtml(QString const& a_text) const
{
    return a_text;
}

// Loads nothing and points into this table, so the caller needs a prepared table and must keep it
// alive while using the pointer.
textconvertor::CSmileConvertor const* CSmileTable::smileConvertor() const
{
    return &m_convertor;
}

QString relatedTableName(QString const& a_name)
{
    int const dot = a_name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : a_name.left(dot);
}

} // namespace NSmiles
