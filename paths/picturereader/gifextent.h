#pragma once

#include <QByteArray>
#include <QSize>

namespace paths {

// The largest picture Qt's GIF decoder allocates for the bytes: the logical
// screen, or a frame's right and bottom edge where they reach further (the
// decoder trusts a screen that its size scan calls ridiculous, and takes a
// frame's extent for a screen of 0). The frames are walked to the trailer or
// to the end of the bytes; invalid when the header is cut short.
QSize gifExtent(QByteArray const& a_bytes);

} // namespace paths
