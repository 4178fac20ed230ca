/*
 * Packs the first three parts of a dotted version into one number, a byte each, and compares that.
 */
#include "qtversion.h"

#include <QStringList>

namespace {
constexpr int kGroupingQtVersion = 0x40500;
} // namespace

bool isOldQtVersion(QString const& a_version)
{
    QStringList const parts = a_version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return true;
    int number = 0;
    // An absent part counts as 0, so "4.5" gives 0x40500 and is not old, while "4.4.3" gives
    // 0x40403 and is.
    for (int i = 0; i < 3; ++i)
        number = number * 256 + (i < parts.size() ? parts.at(i).toInt() : 0);
    return number < kGroupingQtVersion;
}
