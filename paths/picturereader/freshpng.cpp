#include <zyl/paths/picturereader.h>

#include <png.h>

namespace paths {

namespace {

void appendToBuffer(png_structp a_png, png_bytep a_data, png_size_t a_length)
{
    static_cast<QByteArray*>(png_get_io_ptr(a_png))->append(reinterpret_cast<char const*>(a_data), int(a_length));
}

void flushNothing(png_structp) { }

// The pixels as an 8-bit RGB or RGBA PNG of theirs alone. libpng writes it: Qt's
// writer, to find its handler for a format, loads every image plug-in of
// the system.
bool encodePixels(QImage const& a_pixels, QByteArray& a_bytes)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_set_write_fn(png, &a_bytes, appendToBuffer, flushNothing);
    int const colours = a_pixels.format() == QImage::Format_RGBA8888 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, png_uint_32(a_pixels.width()), png_uint_32(a_pixels.height()), 8, colours,
        PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < a_pixels.height(); ++y)
        png_write_row(png, a_pixels.constScanLine(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

QByteArray freshPng(QByteArray const& a_bytes)
{
    QImage const picture = readOutsidePicture(a_bytes);
    if (picture.isNull())
        return QByteArray();
    QByteArray bytes;
    QImage::Format const format = picture.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    if (!encodePixels(picture.convertToFormat(format), bytes))
        return QByteArray();
    return bytes;
}

} // namespace paths
