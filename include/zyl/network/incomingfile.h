#pragma once

#include <QString>

namespace NZylNetwork {

// The last part of a file name a peer sent, so that it cannot reach outside
// the download folder; empty when it names no file of its own ("", ".", "..").
QString peerFileName(QString const& a_name);

// A path in a_folder for a_name that names no existing file: the name
// itself, else " (n)" before its extension with the smallest free n.
QString freeFilePath(QString const& a_folder, QString const& a_name);

} // namespace NZylNetwork
