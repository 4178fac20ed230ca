/*
 * Helpers that list or look up files in given folders and turn dropped URLs into local paths,
 * keeping the caller's folder order.
 */
#include <weftline/logger/log.h>
#include <zyl/zylutils/filelist.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace utils::fs {

namespace {

// "file://host/p" names a file on another machine, not one we can send.
bool isLocalFileUrl(QUrl const& a_url)
{
    // isLocalFile() checks only the scheme, so the host needs its own test.
    return a_url.isLocalFile() && a_url.host().isEmpty();
}

} // namespace

QString name(QString const& a_path)
{
    return QFileInfo(a_path).fileName();
}

QStringList files(QStringList const& a_folders, QStringList const& a_filters)
{
    QStringList result;
    for (QString const& folder : a_folders) {
        QDir dir(folder);
        dir.setFilter(QDir::Files | QDir::NoSymLinks | QDir::Hidden);
        dir.setNameFilters(a_filters);
        // Entries are bare names joined without a separator, so each folder must end in one: "/a/"
        // and "x.txt" give "/a/x.txt".
        for (QString const& entry : dir.entryList())
            result.append(folder + entry);
    }
    return result;
}

QString file(QStringList const& a_folders, QString const& a_name)
{
    // The earliest folder holding the name wins; unlike files(), this adds the separator itself.
    for (QString const& folder : a_folders) {
        QString const path = folder + QDir::separator() + a_name;
        if (QFile::exists(path))
            return path;
    }
    return QString();
}

QStringList fileListFromMimeData(QMimeData const* a_data)
{
    QStringList result;
    if (!a_data || !a_data->hasUrls())
        return result;
    // Other URLs are logged and skipped, so the result can be shorter than the drop, or empty.
    for (QUrl const& url : a_data->urls()) {
        if (isLocalFileUrl(url))
            result.append(url.toLocalFile());
        else
            LOG_DEBUG << L"dropped URL is not a local file: " << url.toString();
    }
    return result;
}

} // namespace utils::fs
