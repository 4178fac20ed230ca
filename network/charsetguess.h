#pragma once

#include <QByteArray>

namespace NZylNetwork {

// The character set that bytes of unknown encoding most likely use:
// "UTF-16BE" or "UTF-16LE" when every other byte is (nearly) zero, else
// "UTF-8" when the bytes form whole well-formed UTF-8 sequences, else
// "Windows-1251".
QByteArray guessCharset(QByteArray const& a_bytes);

// The same guess for a received message, trying UTF-8 first: "UTF-8" for
// whole well-formed UTF-8 sequences (and for no bytes), else
// "Windows-1251" for an odd count, else UTF-16 by the zero halves, else
// "Windows-1251".
QByteArray guessMessageCharset(QByteArray const& a_bytes);

} // namespace NZylNetwork
