#pragma once

#include <QByteArray>
#include <QIcon>
#include <QImage>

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

// The picture in the file as an icon, when its first bytes name its format;
// QIcon's own reading of a file asks every image plug-in. Any other file
// gets QIcon's own icon.
QIcon readIcon(QString const& a_path);

} // namespace paths
