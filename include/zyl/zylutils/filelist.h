#pragma once

#include <QString>
#include <QStringList>

class QMimeData;

namespace utils::fs {

// The last part of the path.
QString name(QString const& a_path);

// The files of every folder matching the wildcard filters, hidden ones
// included, symbolic links and folders not; each folder sorted by name
// ignoring case. A folder is expected with its trailing slash: the name is
// appended to it as it stands.
QStringList files(QStringList const& a_folders, QStringList const& a_filters);

// The first folder's file of that name that exists; a null string if none.
QString file(QStringList const& a_folders, QString const& a_name);

// The local files among the dropped URLs, as paths; other URLs are dropped.
QStringList fileListFromMimeData(QMimeData const* a_data);

} // namespace utils::fs
