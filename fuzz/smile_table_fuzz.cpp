// A smile-table file of the smiles folder: read into a table of its own
// (no related tables), whose convertor then searches a text.
#include "support/input.h"

#include "smilesplugin.h"
#include "smiletableerrors.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    // Every pattern is compiled and tried at each position: 64 KB is a large
    // table already.
    constexpr std::size_t kMaxTableFile = 64 * 1024;
    constexpr int kSearchedLength = 64;
    static QTemporaryDir const folder;
    QByteArray const bytes = fuzz::bytes(a_data, a_size, kMaxTableFile);
    QString const path = folder.path() + QStringLiteral("/fuzz.smilestable");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();

    Ptr<NSmiles::CSmileTable> const table = _new_ptr(new NSmiles::CSmileTable(Ptr<NSmiles::CSmilesPlugin>()));
    try {
        table->preload(path, false);
    } catch (NSmiles::smileTableLoadError* a_error) {
        delete a_error;
        return 0;
    }
    QString const text = fuzz::utf8(bytes).left(kSearchedLength) + QStringLiteral(" :) ;-) <3 :D");
    // A find lies inside the text.
    for (auto const& found : table->smileConvertor()->findSmiles(text, false)) {
        if (found.first.first < 0 || found.first.second <= 0 || found.first.first + found.first.second > text.size())
            std::abort();
    }
    return 0;
}
