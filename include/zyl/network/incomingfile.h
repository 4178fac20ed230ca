#pragma once

#include <QString>

namespace NZylNetwork {

// The most files and bytes one offer may bring: past them an offer is
// refused before the user sees it.
constexpr quint64 kMostOfferedFiles = 500;
constexpr quint64 kLargestOffer = quint64(1) << 40;

// Why an offer of a_count files of a_bytes in all is refused; empty when it
// keeps within the bounds above.
QString offerRefusal(quint64 a_count, quint64 a_bytes);

// The name a file a peer sends is stored under, from the name the peer
// gave: its last part, so that it cannot reach outside the download folder;
// control and bidirectional-format characters, and a leading "." or "-",
// replaced by "_", so that the name shown is the name stored and the file
// is neither hidden nor read as an option; at most NAME_MAX bytes of UTF-8.
// Empty when the name is refused: it holds a NUL, at which the file system
// would cut it, or names no file of its own ("", ".", "..").
QString peerFileName(QString const& a_name);

// A path in a_folder for a_name that names no existing file: the name
// itself, else " (n)" before its extension with the smallest free n, the
// name shortened to stay within NAME_MAX bytes.
QString freeFilePath(QString const& a_folder, QString const& a_name);

} // namespace NZylNetwork
