#pragma once

#include <QDateTime>
#include <QString>

namespace NHistory::db {

// Where a damaged history file is kept before it is rebuilt: beside it,
// "<name>.damaged-<yyyyMMdd-HHmmss>", with "-2", "-3"... when taken.
QString damagedCopyPath(QString const& a_path, QDateTime const& a_now);

} // namespace NHistory::db
