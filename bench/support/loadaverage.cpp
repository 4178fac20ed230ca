/*
 * Takes the first three fields of /proc/loadavg, read afresh at each call; the "?" of an
 * unreadable file fails the number parsing and so becomes -1.
 */
#include "loadaverage.h"

#include <QFile>

QString loadAverages()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readLine()).section(QLatin1Char(' '), 0, 2);
}

double lastMinuteLoad()
{
    bool ok = false;
    double const load = loadAverages().section(QLatin1Char(' '), 0, 0).toDouble(&ok);
    return ok ? load : -1;
}
