#pragma once

#include <QByteArray>

namespace NZylNetwork::NOscar {

// The bytes before the first zero byte; all of them when there is none.
inline QByteArray upToFirstZero(QByteArray const& a_bytes)
{
    int const end = a_bytes.indexOf('\0');
    return end < 0 ? a_bytes : a_bytes.left(end);
}

} // namespace NZylNetwork::NOscar
