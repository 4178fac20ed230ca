/*
 * Sets a damaged file aside under a free timestamped name next to it, by copy or by rename, and
 * returns the new path, or an empty string on failure.
 */
#include <zyl/zylutils/damagedcopy.h>

#include <QFile>
#include <QFileInfo>

namespace utils::fs {

QString damagedCopyPath(QString const& a_path, QDateTime const& a_now)
{
    QString const stem = a_path + QStringLiteral(".damaged-") + a_now.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString path = stem;
    // A second call within the same second finds stem taken and tries stem-2, then stem-3, since
    // QFile::copy and QFile::rename refuse an existing target.
    for (int number = 2; QFileInfo::exists(path); ++number)
        path = stem + QLatin1Char('-') + QString::number(number);
    return path;
}

QString keepDamagedCopy(QString const& a_path)
{
    QString const copy = damagedCopyPath(a_path, QDateTime::currentDateTime());
    return QFile::copy(a_path, copy) ? copy : QString();
}

QString keepDamagedAside(QString const& a_path)
{
    QString const aside = damagedCopyPath(a_path, QDateTime::currentDateTime());
    return QFile::rename(a_path, aside) ? aside : QString();
}

} // namespace utils::fs
