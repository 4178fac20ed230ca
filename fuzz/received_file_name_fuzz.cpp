// The name a peer gives a file it sends, read as UTF-16 code units (so that
// NULs and halves of surrogate pairs come too), and the name it is stored
// under: refused, or one part of at most NAME_MAX bytes that shows as it is.
#include "support/input.h"

#include <zyl/network/incomingfile.h>

#include <climits>
#include <cstdlib>

namespace {

bool isShownAsStored(QString const& a_name)
{
    if (a_name.startsWith(QLatin1Char('.')) || a_name.startsWith(QLatin1Char('-')) || a_name.contains(QLatin1Char('/'))
        || a_name.contains(QLatin1Char('\\')) || a_name.toUtf8().size() > NAME_MAX)
        return false;
    for (int at = 0; at < a_name.size(); ++at) {
        char16_t const unit = a_name.at(at).unicode();
        bool const pair
            = a_name.at(at).isHighSurrogate() && at + 1 < a_name.size() && a_name.at(at + 1).isLowSurrogate();
        if (pair) {
            ++at;
            continue;
        }
        if (a_name.at(at).isSurrogate() || unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || unit == 0x2028
            || unit == 0x2029 || (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* a_data, std::size_t a_size)
{
    QByteArray const bytes = fuzz::bytes(a_data, a_size);
    QString const sent(reinterpret_cast<QChar const*>(bytes.constData()), bytes.size() / 2);
    QString const stored = NZylNetwork::peerFileName(sent);
    if (!stored.isEmpty() && !isShownAsStored(stored))
        std::abort();
    return 0;
}
