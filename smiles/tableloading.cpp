/*
 * Fills the registry from the smiles folder. loadTables() registers the default table first and
 * then passes the other table files to loadTable(), which registers each one that loads. An error
 * caught while reading a file is logged and deleted, so a broken file does not stop the rest from
 * loading.
 */
#include "smilesplugin.h"
#include "smiletableerrors.h"
#include <weftline/logger/log.h>
#include <zyl/application/iimagepathresolver.h>
#include <zyl/zylutils/filelist.h>

#include <QStringList>

#include <exception>
#include <memory>

namespace NSmiles {

namespace {
QString const kTableFilter = QStringLiteral("*.smilestable");
QString const kDefaultFile = QStringLiteral("default.smilestable");
} // namespace

QString CSmilesPlugin::smilesFolder() const
{
    Ptr<IImagePathResolver const> const resolver = imagePathResolver();
    // Without a resolver the folder is empty, and the callers then list no files at all.
    return resolver ? resolver->smilesPath() : QString();
}

void CSmilesPlugin::loadTables()
{
    QString const folder = smilesFolder();
    LOG_TRACE << L"find smile tables in " << folder.toStdWString();
    QStringList const files = folder.isEmpty() ? QStringList() : utils::fs::files({ folder }, { kTableFilter });
    LOG_TRACE << L"smile tables files: " << files;
    // This must come before the loop: a named table looks up the empty name in m_tables while it
    // loads, and would otherwise miss the default smiles.
    m_tables.insert(QString(), defaultTable());
    for (QString const& path : files) {
        if (!path.endsWith(kDefaultFile))
            loadTable(path);
    }
}

void CSmilesPlugin::loadTable(QString const& a_path)
{
    LOG_DEBUG << L"preload smile table: " << a_path.toStdWString();
    try {
        Ptr<CSmileTable> const table = _new_ptr(new CSmileTable(_this_ptr(this)));
        table->preload(a_path, false);
        // The name is known only after preload(), and a file that raised an error never gets here.
        // If two files carry the same name, the later one replaces the earlier in the registry.
        m_tables.insert(table->name(), table);
    } catch (std::exception* a_error) {
        // The errors are thrown as new objects by pointer, so the handler owns this one and has to
        // delete it.
        std::unique_ptr<std::exception> const dropped(a_error);
        LOG_ERROR << L"error load smile table " << a_path.toStdWString() << L":" << a_error->what();
    }
}

Ptr<CSmileTable> CSmilesPlugin::defaultTable()
{
    if (!m_defaultTable)
        m_defaultTable = makeDefaultTable();
    return m_defaultTable;
}

// Returns a table even when no default file is found or reading it fails; this keeps the
// registry's empty name from leading to null.
Ptr<CSmileTable> CSmilesPlugin::makeDefaultTable()
{
    Ptr<CSmileTable> const table = _new_ptr(new CSmileTable(_this_ptr(this)));
    QString const folder = smilesFolder();
    QStringList const files = folder.isEmpty() ? QStringList() : utils::fs::files({ folder }, { kDefaultFile });
    for (QString const& path : files) {
        try {
            table->preload(path, true);
        } catch (std::exception* a_error) {
            std::unique_ptr<std::exception> const dropped(a_error);
            LOG_ERROR << L"error load default smile table";
        }
    }
    return table;
}

} // namespace NSmiles
