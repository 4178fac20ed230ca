#pragma once

#include <QByteArray>
#include <QList>

// PNG chunks built and listed byte by byte, as a crafted file lays them out.
namespace pngChunks {

// One chunk: its length, type, data and CRC.
QByteArray chunk(QByteArray const& a_type, QByteArray const& a_data);

// A zlib stream of the bytes.
QByteArray deflated(QByteArray const& a_bytes);

// The types of the chunks in the PNG's bytes, in order, up to the end or to
// a chunk that runs past it.
QList<QByteArray> types(QByteArray const& a_png);

// A 1x1 red PNG with a_count zTXt chunks of a_inflated bytes each after its
// header: a file of a few kB each libpng inflates whole to give its size.
QByteArray textBomb(int a_count, int a_inflated);

} // namespace pngChunks
