#pragma once

#include <QDateTime>
#include <QString>

// A damaged file of the profile is kept beside it, never overwritten.
namespace utils::fs {

// Where it is kept: "<name>.damaged-<yyyyMMdd-HHmmss>", with "-2", "-3"...
// when taken.
QString damagedCopyPath(QString const& a_path, QDateTime const& a_now);

// Copies the file there; the copy's path, or empty when it could not be
// made.
QString keepDamagedCopy(QString const& a_path);
// Moves the file there; the path it lies at now, or empty when it could not
// be moved.
QString keepDamagedAside(QString const& a_path);

} // namespace utils::fs
