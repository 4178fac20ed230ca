#include <zyl/network/incomingfile.h>

#include <QDir>
#include <QFileInfo>

namespace NZylNetwork {

QString peerFileName(QString const& a_name)
{
    QString const name = a_name.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    return name == QLatin1String(".") || name == QLatin1String("..") ? QString() : name;
}

QString freeFilePath(QString const& a_folder, QString const& a_name)
{
    QDir const folder(a_folder);
    if (!QFileInfo::exists(folder.filePath(a_name)))
        return folder.filePath(a_name);
    // A leading dot starts a hidden name, not an extension.
    int const dot = a_name.lastIndexOf(QLatin1Char('.'));
    QString const stem = dot > 0 ? a_name.left(dot) : a_name;
    QString const extension = dot > 0 ? a_name.mid(dot) : QString();
    for (int number = 1;; ++number) {
        QString const path = folder.filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(number).arg(extension));
        if (!QFileInfo::exists(path))
            return path;
    }
}

} // namespace NZylNetwork
