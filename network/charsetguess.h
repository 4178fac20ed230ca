#pragma once

#include <QByteArray>

namespace NZylNetwork {

// The character set that bytes of unknown encoding most likely use:
// "UTF-16BE" or "UTF-16LE" when every other byte is (nearly) zero, else
// "UTF-8" when the bytes form whole UTF-8 sequences, else "Windows-1251".
QByteArray guessCharset(QByteArray const& a_bytes);

} // namespace NZylNetwork
