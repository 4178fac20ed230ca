#pragma once

#include <QByteArray>

namespace NZylNetwork::NOscar {

// The protocol version that opens every channel-1 body the client sends.
inline QByteArray const kSignonVersion = QByteArray::fromRawData("\x00\x00\x00\x01", 4);

// The TLV that closes the hello and the cookie sign-on.
constexpr unsigned short kSignonTrailerTlv = 0x8003;
inline QByteArray const kSignonTrailerValue = QByteArray::fromRawData("\x00\x10\x00\x00", 4);

} // namespace NZylNetwork::NOscar
