/*
 * Picks a free name for the copy by testing the disk, and creates nothing itself.
 */
#include "damagedcopy.h"

#include <QFileInfo>

namespace NHistory::db {

QString damagedCopyPath(QString const& a_path, QDateTime const& a_now)
{
    QString const stem = a_path + QStringLiteral(".damaged-") + a_now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = stem;
    // If "x.damaged-20240102-030405" exists, "x.damaged-20240102-030405-2" is tried next.
    for (int number = 2; QFileInfo::exists(path); ++number)
        path = stem + QLatin1Char('-') + QString::number(number);
    return path;
}

} // namespace NHistory::db
