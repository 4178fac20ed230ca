#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

// Pictures that tests hand to the program as files or bytes.

// A square of one colour, a_side pixels wide.
inline QImage solidPicture(int a_side, QColor const& a_colour)
{
    QImage picture(a_side, a_side, QImage::Format_RGB32);
    picture.fill(a_colour);
    return picture;
}

inline QByteArray pngBytes(QImage const& a_picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    a_picture.save(&buffer, "PNG");
    return bytes;
}
