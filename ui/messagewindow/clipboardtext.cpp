/*
 * Converts an editor's document to plain text and back, with the text convertor's internal format
 * between the two. Both directions first look up the default smile table and pass its convertor to
 * the reading and writing steps. Without a table they pass null and carry on.
 */
#include "clipboardtext.h"

#include "document_reader.h"
#include "document_writer.h"
#include <weftline/logger/log.h>
#include <zyl/kernel/italker.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/ismilesplugin.h>
#include <zyl/textconvertor/readers.h>
#include <zyl/textconvertor/writers.h>

#include <QTextCursor>

#include <atomic>

namespace clipboardtext {

namespace {

// Shared by both directions for the whole run: exchange lets the first failed lookup log and keeps
// later ones quiet, even when two threads fail together.
std::atomic<bool> s_noTableWarned { false };

// The default smile table, kept alive by the caller while its convertor is
// in use.
Ptr<ISmileTable const> defaultTable(Ptr<IZylCore> const& a_core)
{
    Ptr<IPluginManager> const manager = a_core ? a_core->pluginManager() : Ptr<IPluginManager>();
    Ptr<ISmilesPlugin> const plugin
        = manager ? dyn_cast<ISmilesPlugin>(manager->_plugin(NPluginNames::smiles)) : Ptr<ISmilesPlugin>();
    Ptr<ISmileTable const> const table = plugin ? plugin->table(Ptr<ITalker>()) : Ptr<ISmileTable const>();
    if (!table && !s_noTableWarned.exchange(true)) {
        LOG_WARN << L"No smiles plug-in or table: the editor copies smiles as their names and pastes no smiles";
    }
    return table;
}

} // namespace

QString documentToPlain(Ptr<IZylCore> const& a_core, QTextDocument const& a_document)
{
    Ptr<ISmileTable const> const table = defaultTable(a_core);
    textconvertor::CSmileConvertor const* const smiles = table ? table->smileConvertor() : nullptr;
    // The reader and the writer below must get the same convertor, since the internal text carries
    // the smiles from one to the other.
    textconvertor::ParseQTextDocument reader(smiles, &a_document, false);
    reader.parse();
    return textconvertor::internalToPlain(reader.result(), smiles);
}

void insertPlain(Ptr<IZylCore> const& a_core, QTextCursor const& a_cursor, QString const& a_plain)
{
    Ptr<ISmileTable const> const table = defaultTable(a_core);
    // The whole text is converted before insertInternal is entered, so the document changes in
    // that one call.
    textconvertor::insertInternal(
        a_cursor, textconvertor::plainToInternal(a_plain, table ? table->smileConvertor() : nullptr));
}

} // namespace clipboardtext
