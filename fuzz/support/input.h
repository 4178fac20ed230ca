#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Inputs beyond this are cut: a run measures many inputs, not one huge one.
constexpr std::size_t kMaxInputSize = 256 * 1024;

inline QByteArray bytes(std::uint8_t const* a_data, std::size_t a_size, std::size_t a_limit = kMaxInputSize)
{
    return QByteArray(reinterpret_cast<char const*>(a_data), int(a_size < a_limit ? a_size : a_limit));
}

// With its 0 bytes: QString::fromUtf8 of a QByteArray would stop at the first.
inline QString utf8(QByteArray const& a_bytes)
{
    return QString::fromUtf8(a_bytes.constData(), a_bytes.size());
}

inline QString utf8(std::uint8_t const* a_data, std::size_t a_size, std::size_t a_limit = kMaxInputSize)
{
    return utf8(bytes(a_data, a_size, a_limit));
}

} // namespace fuzz
