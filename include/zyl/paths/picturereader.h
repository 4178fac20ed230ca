#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QSize>

class QIODevice;
class QImageReader;
class QString;

// Pictures read with the format their first bytes name. Qt, told a format by
// a file's suffix or told none, loads every image plug-in to ask each whether
// it reads the picture; a named format with Qt's detection off asks that
// format's handler alone. Bytes of no format known here are left to Qt's own
// detection, so that whatever Qt reads still reads, by its content.
namespace paths {

// Qt's name of the format whose magic number the bytes start with ("png",
// "jpeg", "gif", "bmp"); empty for any other start.
QByteArray pictureFormatByMagic(QByteArray const& a_head);

// Sets the reader, whose device is open, to the format its first bytes name.
void nameFormatByContent(QImageReader& a_reader);

// The format of the picture on the open device: by its magic number, else as
// Qt's detection names it.
QByteArray pictureFormat(QIODevice* a_device);

// The picture in the file; a null image when it reads as none.
QImage readPicture(QString const& a_path);

// The widest and tallest picture taken from a peer or a server. No real
// avatar comes near it, and a picture within it decodes in at most 16 MB.
constexpr int kOutsidePictureEdge = 2048;
// The longest file of such a picture; MRIM's downloads stop at 512 KB.
constexpr int kOutsidePictureBytes = 4 * 1024 * 1024;
// The most scans of such a JPEG: its decoder passes over the whole picture
// for each, and an encoder's progressive script writes about ten.
constexpr int kOutsidePictureScans = 64;

// What the decoder of the picture in the bytes will allocate, from its headers
// alone: for a PNG, JPEG or BMP the size its header gives, for a GIF the
// largest of its screen and of its frames' extents. Invalid for bytes past
// kOutsidePictureBytes, for a JPEG of more than kOutsidePictureScans scans,
// for a header that names no size, and for every other format: an ICO's
// directory, for one, does not give the size of the picture it embeds, which
// is decoded whole. A PNG's compressed chunks (texts, colour profile) are
// never given to its decoder, which inflates them all before it gives the
// size. A PNG's animation chunks are never given either, and one whose image
// data inflates past what its rows take is refused.
QSize decodedPictureExtent(QByteArray const& a_bytes);

// The picture in the bytes or the file when its decoded extent is within
// kOutsidePictureEdge either way; a null image otherwise, with nothing large
// allocated. For pictures from outside, when taken and when shown again.
QImage readOutsidePicture(QByteArray const& a_bytes);
QImage readOutsidePicture(QString const& a_path);

// The picture readOutsidePicture takes from the bytes, written anew as a PNG
// of its pixels alone: no text, colour profile nor other chunk of the bytes
// it came in. Empty when the bytes are refused. What is stored of a picture
// from outside, so that every reader of the file, Qt's own among them,
// reads only what was judged.
QByteArray freshPng(QByteArray const& a_bytes);

// The picture in the file as an icon, when its first bytes name its format;
// QIcon's own reading of a file asks every image plug-in. Any other file
// gets QIcon's own icon.
QIcon readIcon(QString const& a_path);

} // namespace paths
