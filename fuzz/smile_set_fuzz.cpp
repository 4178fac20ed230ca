// A smile set's "smiles.txt" (codes and patterns of a set the user
// installed): loaded from a folder without pictures, then searched.
#include "support/input.h"

#include "smile_set.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    // Patterns are compiled and run per line: a few KB is a large set file.
    constexpr std::size_t kMaxSetFile = 4 * 1024;
    constexpr int kSearchedLength = 64;
    static QTemporaryDir const folder;
    QByteArray const bytes = fuzz::bytes(a_data, a_size, kMaxSetFile);
    QFile file(folder.path() + QStringLiteral("/smiles.txt"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();

    CSmileSet set([](QString const&, QString const&) {});
    set.load(folder.path());
    constexpr int kOffset = 7;
    QString const text = fuzz::utf8(bytes).left(kSearchedLength) + QStringLiteral(" :) ;-) <3 :D");
    // A find lies inside the text, behind the one before it.
    int end = kOffset;
    for (SmileFinded const& found : set.findSmiles(text, kOffset)) {
        if (found.position < end || found.length <= 0 || found.position - kOffset + found.length > text.size())
            std::abort();
        end = found.position + found.length;
    }
    return 0;
}
