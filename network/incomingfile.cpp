#include <zyl/network/incomingfile.h>

#include <QDir>
#include <QFileInfo>

#include <climits>

namespace NZylNetwork {

namespace {

QChar const kStandIn = QLatin1Char('_');
constexpr int kNameMax = NAME_MAX;
// An extension longer than this is part of the name: a shortened name keeps
// the rest of it.
constexpr int kLongestKeptExtension = kNameMax / 2;

// Characters that end a line, or reorder or hide what follows, so that the
// name shown is not the name stored.
bool isDeceptive(char16_t a_unit)
{
    return a_unit < 0x20 || (a_unit >= 0x7F && a_unit <= 0x9F) || a_unit == 0x061C || a_unit == 0x200E
        || a_unit == 0x200F || a_unit == 0x2028 || a_unit == 0x2029 || (a_unit >= 0x202A && a_unit <= 0x202E)
        || (a_unit >= 0x2066 && a_unit <= 0x2069);
}

bool isPairAt(QString const& a_text, int a_at)
{
    return a_text.at(a_at).isHighSurrogate() && a_at + 1 < a_text.size() && a_text.at(a_at + 1).isLowSurrogate();
}

int utf8Width(char16_t a_unit)
{
    return a_unit < 0x80 ? 1 : a_unit < 0x800 ? 2 : 3;
}

// The start of a_text that takes at most a_bytes bytes of UTF-8, cut
// between characters.
QString fitted(QString const& a_text, int a_bytes)
{
    int bytes = 0;
    int at = 0;
    while (at < a_text.size()) {
        bool const pair = isPairAt(a_text, at);
        int const width = pair ? 4 : utf8Width(a_text.at(at).unicode());
        if (bytes + width > a_bytes)
            break;
        bytes += width;
        at += pair ? 2 : 1;
    }
    return a_text.left(at);
}

} // namespace

QString offerRefusal(quint64 a_count, quint64 a_bytes)
{
    if (a_count > kMostOfferedFiles)
        return QStringLiteral("%1 files, past the %2 an offer may bring").arg(a_count).arg(kMostOfferedFiles);
    if (a_bytes > kLargestOffer)
        return QStringLiteral("%1 bytes, past the %2 an offer may bring").arg(a_bytes).arg(kLargestOffer);
    return QString();
}

QString peerFileName(QString const& a_name)
{
    if (a_name.contains(QChar(0)))
        return QString();
    QString name = a_name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    for (int at = 0; at < name.size(); ++at) {
        if (isPairAt(name, at))
            ++at;
        else if (name.at(at).isSurrogate() || isDeceptive(name.at(at).unicode()))
            name[at] = kStandIn;
    }
    if (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char('-')))
        name[0] = kStandIn;
    return fitted(name, kNameMax);
}

QString freeFilePath(QString const& a_folder, QString const& a_name)
{
    QDir const folder(a_folder);
    if (!QFileInfo::exists(folder.filePath(a_name)))
        return folder.filePath(a_name);
    // A leading dot starts a hidden name, not an extension.
    int dot = a_name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0 && a_name.mid(dot).toUtf8().size() > kLongestKeptExtension)
        dot = -1;
    QString const stem = dot > 0 ? a_name.left(dot) : a_name;
    QString const extension = dot > 0 ? a_name.mid(dot) : QString();
    for (int number = 1;; ++number) {
        QString const suffix = QStringLiteral(" (%1)%2").arg(number).arg(extension);
        QString const path = folder.filePath(fitted(stem, kNameMax - suffix.toUtf8().size()) + suffix);
        if (!QFileInfo::exists(path))
            return path;
    }
}

} // namespace NZylNetwork
