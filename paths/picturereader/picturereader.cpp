#include <zyl/paths/picturereader.h>

#include <QFile>
#include <QImageReader>
#include <QPixmap>

namespace paths {

namespace {

struct Magic
{
    QByteArray start;
    char const* format;
};

// The longest start below.
constexpr int kMagicBytes = 8;

} // namespace

QByteArray pictureFormatByMagic(QByteArray const& a_head)
{
    static Magic const magics[] {
        { QByteArrayLiteral("\x89PNG\r\n\x1a\n"), "png" },
        { QByteArrayLiteral("\xff\xd8\xff"), "jpeg" },
        { QByteArrayLiteral("GIF87a"), "gif" },
        { QByteArrayLiteral("GIF89a"), "gif" },
        { QByteArrayLiteral("BM"), "bmp" },
    };
    for (Magic const& magic : magics)
        if (a_head.startsWith(magic.start))
            return magic.format;
    return QByteArray();
}

void nameFormatByContent(QImageReader& a_reader)
{
    QIODevice* const device = a_reader.device();
    if (!device || !device->isOpen())
        return;
    QByteArray const format = pictureFormatByMagic(device->peek(kMagicBytes));
    if (format.isEmpty())
        return;
    a_reader.setFormat(format);
    a_reader.setAutoDetectImageFormat(false);
}

QByteArray pictureFormat(QIODevice* a_device)
{
    QByteArray const format = a_device ? pictureFormatByMagic(a_device->peek(kMagicBytes)) : QByteArray();
    return format.isEmpty() ? QImageReader::imageFormat(a_device) : format;
}

QImage readPicture(QString const& a_path)
{
    QFile file(a_path);
    // Qt looks for the name with each format's suffix when the file itself
    // does not open.
    if (!file.open(QIODevice::ReadOnly))
        return QImage(a_path);
    QImageReader reader(&file);
    nameFormatByContent(reader);
    return reader.read();
}

QIcon readIcon(QString const& a_path)
{
    QFile file(a_path);
    if (file.open(QIODevice::ReadOnly)) {
        QImageReader reader(&file);
        nameFormatByContent(reader);
        // Other formats, SVG among them, keep the icon engine Qt picks.
        if (!reader.autoDetectImageFormat())
            if (QImage const picture = reader.read(); !picture.isNull())
                return QIcon(QPixmap::fromImage(picture));
    }
    // Qt's own icon, which is no null icon even without a picture.
    return QIcon(a_path);
}

} // namespace paths
