#pragma once

#include <QVariant>

namespace NHistory::db {

// Ids bound as SQLite integers: the Qt driver would bind an unsigned
// 64-bit value as text.
inline QVariant idValue(quint64 a_id)
{
    return QVariant(qlonglong(a_id));
}

} // namespace NHistory::db
