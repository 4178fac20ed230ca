/*
 * Turns a picture into bytes that meet the avatar limits on format, byte size and pixels.
 * convertAvatart() decodes the data, looks up the target formats for the source type and tries
 * them in order. Data already in a target format and within its limits is returned unchanged;
 * otherwise the picture is scaled to the pixel limit, then re-encoded at lower quality and smaller
 * size until the bytes fit. The first target that yields bytes wins. An unreadable picture, or no
 * successful target, throws a pointer to a CError, so handlers must catch a pointer.
 */
#include "avatarconversion.h"

#include <weftline/logger/log.h>
#include <zyl/paths/picturereader.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

namespace NKernel {

ZYL_DEFINE_ERROR(imageFromatNotSupported, "Переданное изображение не может быть прочитано");
ZYL_DEFINE_ERROR(
    imageFromatNotConverted, "Переданное изображение не может быть отправлено установлено для аккаунта \"%1\"");

namespace NAvatar {

namespace {

// Below this many pixels on an edge a picture is not shrunk any further.
constexpr int kAvatarSmallestEdge = 10;
constexpr int kAvatarBestQuality = 100;
constexpr int kAvatarLowQuality = 70;
constexpr int kAvatarMiddleQuality = 85;

QHash<QString, char const*> const& avatarEncoderNames()
{
    static QHash<QString, char const*> const names {
        { QStringLiteral("image/bmp"), "bmp" },
        { QStringLiteral("image/gif"), "gif" },
        { QStringLiteral("image/jpeg"), "jpeg" },
        { QStringLiteral("image/mng"), "mng" },
        { QStringLiteral("image/png"), "png" },
        { QStringLiteral("image/x-portable-bitmap"), "pbm" },
        { QStringLiteral("image/x-portable-graymap"), "pgm" },
        { QStringLiteral("image/x-portable-pixmap"), "ppm" },
        { QStringLiteral("image/tiff"), "tiff" },
        { QStringLiteral("image/x-xbitmap"), "xbm" },
        { QStringLiteral("image/x-xpixmap"), "xpm" },
    };
    return names;
}

// Keys go in as upper and lower case because the lookup is case-sensitive: JPG and jpg are found,
// Jpg is not.
QHash<QByteArray, QString> makeAvatarFormatMimes()
{
    QHash<QString, QString> const irregular {
        { QStringLiteral("JPG"), QStringLiteral("image/jpeg") },
        { QStringLiteral("PBM"), QStringLiteral("image/x-portable-bitmap") },
        { QStringLiteral("PGM"), QStringLiteral("image/x-portable-graymap") },
        { QStringLiteral("PPM"), QStringLiteral("image/x-portable-pixmap") },
        { QStringLiteral("XBM"), QStringLiteral("image/x-xbitmap") },
        { QStringLiteral("XPM"), QStringLiteral("image/x-xpixmap") },
    };
    QHash<QByteArray, QString> table;
    for (char const* name : { "BMP", "GIF", "JPG", "JPEG", "MNG", "PNG", "PBM", "PGM", "PPM", "TIFF", "XBM", "XPM" }) {
        QString const upper = QString::fromLatin1(name);
        // JPEG takes the default and gives image/jpeg. JPG needs the irregular table, or it would
        // become image/jpg, which the other tables here do not hold.
        QString const mime = irregular.value(upper, QStringLiteral("image/") + upper.toLower());
        table.insert(upper.toLatin1(), mime);
        table.insert(upper.toLower().toLatin1(), mime);
    }
    return table;
}

// Both edges must be positive for the limit to count. A default QSize is -1 by -1 and so means no
// limit, and 63 by 0 means none either.
bool avatarHasPixelLimit(QSize const& a_limit)
{
    return a_limit.width() > 0 && a_limit.height() > 0;
}

} // namespace

QMap<QString, Limits> avatarFormatList()
{
    // At most 7168 bytes (7 * 1024) and 63 by 63 pixels. Only the types listed below can come out
    // of convertAvatart(); other targets in the conversion table are passed over.
    Limits const avatarLimits(7168, QSize(63, 63));
    return {
        { QStringLiteral("image/jpeg"), avatarLimits },
        { QStringLiteral("image/gif"), avatarLimits },
    };
}

void appendNonContaions(QList<QString>& a_list, QList<QString> const& a_other)
{
    // Items are compared with the list as it was before the loop, so a_other should hold no
    // repeats of its own; both would be added.
    QList<QString> const held = a_list;
    for (QString const& item : a_other) {
        if (!held.contains(item))
            a_list.append(item);
    }
}

// Each lead names a source type, then its preferred targets; the rest of base follows in order.
// The row for image/gif is gif, mng, png, jpeg, bmp, of which avatarFormatList() accepts gif and
// jpeg. A source type without a row, such as image/tiff, has no targets.
QHash<QString, QList<QString>> buildConverorTable()
{
    QList<QString> const base { QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/gif"),
        QStringLiteral("image/bmp") };
    QList<QList<QString>> const leads {
        { QStringLiteral("image/bmp"), QStringLiteral("image/png") },
        { QStringLiteral("image/jpeg"), QStringLiteral("image/jpeg") },
        { QStringLiteral("image/png"), QStringLiteral("image/png") },
        { QStringLiteral("image/gif"), QStringLiteral("image/gif"), QStringLiteral("image/mng") },
        { QStringLiteral("image/mng"), QStringLiteral("image/mng"), QStringLiteral("image/gif") },
    };
    QHash<QString, QList<QString>> table;
    for (QList<QString> const& lead : leads) {
        QList<QString> row = lead.mid(1);
        appendNonContaions(row, base);
        table.insert(lead.first(), row);
    }
    return table;
}

char const* mimeImageFormat(QString const& a_mimeType)
{
    return avatarEncoderNames().value(a_mimeType, nullptr);
}

QString imageFormatMime(QByteArray const& a_format)
{
    static QHash<QByteArray, QString> const table = makeAvatarFormatMimes();
    return table.value(a_format);
}

// Limits are inclusive, and a byte limit of 0 or less means none. Against 7168 bytes and 63 by 63,
// a picture of 7168 bytes at 63 by 40 passes, while 64 by 40 fails on width.
bool isGoodFormat(int a_byteSize, QSize const& a_size, Limits const& a_limits)
{
    bool const bytesFit = a_limits.first <= 0 || a_byteSize <= a_limits.first;
    bool const pixelsFit = !avatarHasPixelLimit(a_limits.second)
        || (a_size.width() <= a_limits.second.width() && a_size.height() <= a_limits.second.height());
    return bytesFit && pixelsFit;
}

// An encoder that writes nothing leaves the array empty; convertImage() returns that at once and
// convertAvatart() moves on to the next target.
QByteArray saveImage(QImage const& a_image, int a_quality, char const* a_format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    a_image.save(&buffer, a_format, a_quality);
    return bytes;
}

// Looks for the best quality that fits at the current size, and shrinks the picture only when even
// quality 70 is too big. Without a byte limit the first encoding at 100 is returned. An empty
// array means that no size fitted.
QByteArray convertImage(QImage const& a_image, int a_byteLimit, QString const& a_mimeType)
{
    QImage working = a_image;
    char const* const format = mimeImageFormat(a_mimeType);
    for (;;) {
        LOG_TRACE << L"img size " << working.width() << L"x" << working.height();
        QByteArray const best = saveImage(working, kAvatarBestQuality, format);
        LOG_TRACE << L"100q size " << best.size();
        if (a_byteLimit <= 0 || best.size() <= a_byteLimit)
            return best;
        QByteArray const low = saveImage(working, kAvatarLowQuality, format);
        LOG_TRACE << L"70q size " << low.size();
        if (low.size() <= a_byteLimit) {
            // 70 is known to fit, so 85 is tried as a better picture. With a limit of 7168,
            // encodings of 9000 bytes at 100, 6000 at 70 and 7500 at 85 return the one at 70.
            QByteArray const middle = saveImage(working, kAvatarMiddleQuality, format);
            return middle.size() <= a_byteLimit ? middle : low;
        }
        // Each round keeps two thirds of an edge: from 63 by 63 the edges tried are 63, 42, 28, 19
        // and 13, and the next, 9, ends the search. The edge check comes after a shrink, so a
        // picture that starts out tiny is still encoded once.
        QSize const smaller(qRound(working.width() * 2.0 / 3.0), qRound(working.height() * 2.0 / 3.0));
        working = working.scaled(smaller, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (working.width() <= kAvatarSmallestEdge || working.height() <= kAvatarSmallestEdge)
            return QByteArray();
    }
}

QPair<QImage, QString> readImage(QByteArray const& a_data)
{
    LOG_TRACE << L"buffer size " << a_data.size();
    QByteArray copy = a_data;
    QBuffer readBuffer(&copy);
    readBuffer.open(QIODevice::ReadOnly);
    QImageReader reader(&readBuffer);
    paths::nameFormatByContent(reader);
    QImage const image = reader.read();
    LOG_TRACE << reader.errorString().toStdWString();

    // A second buffer gives the format check the data from its start, since the reader has already
    // moved through the first.
    QBuffer formatBuffer;
    formatBuffer.setData(a_data);
    formatBuffer.open(QIODevice::ReadOnly);
    QByteArray const format = paths::pictureFormat(&formatBuffer);
    LOG_TRACE << L"Формат изображения " << format;
    QString const mimeType = imageFormatMime(format);
    LOG_TRACE << L"Формат изображение " << mimeType.toStdWString();

    if (image.isNull()) {
        LOG_ERROR << L"Не удалось прочесть картинку из буффера";
        throw new notification::CError(imageFromatNotSupported);
    }
    return qMakePair(image, mimeType);
}

QByteArray convertAvatart(QByteArray const& a_data, QString const& a_accountCaption)
{
    LOG_TRACE << L"Читаем картинку из буфера";
    QPair<QImage, QString> const decoded = readImage(a_data);
    QImage const& image = decoded.first;
    QSize const imageSize = image.size();

    LOG_TRACE << L"Определяем приоритеты конвертирования";
    QList<QString> const targets = buildConverorTable().value(decoded.second);
    LOG_TRACE << L"Определяем поддерживаемый форматы аватарок";
    QMap<QString, Limits> const accepted = avatarFormatList();
    QList<QByteArray> const encoders = QImageWriter::supportedImageFormats();

    QByteArray result;
    for (QString const& target : targets) {
        if (!accepted.contains(target))
            continue;
        LOG_TRACE << L"Пробуем конвертировать в формат " << target.toStdWString();
        Limits const limits = accepted.value(target);
        // Comes before the encoder check, so a fitting GIF passes even where Qt has no GIF writer.
        // The original bytes also keep an animation, which encoding the one decoded frame would
        // lose.
        if (target == decoded.second) {
            LOG_TRACE << L"Формат буфера совпадает с форматом конвертирования. Попробуем не конвертировать вообще";
            if (isGoodFormat(a_data.size(), imageSize, limits)) {
                LOG_TRACE << L"Переданное изображение подходит под требования протокола";
                result = a_data;
                break;
            }
        }
        // A target that cannot be written is skipped instead of failing the conversion: an
        // oversized GIF without a GIF writer goes on to jpeg.
        if (!encoders.contains(QByteArray(mimeImageFormat(target)))) {
            LOG_TRACE << L"Конвертирование в указанный формат невозможно";
            continue;
        }
        LOG_TRACE << L"Пробуем конвертироать изображение";
        // Pictures are only made smaller, with their proportions kept: 126 by 84 becomes 63 by 42,
        // while 40 by 20 stays as it is.
        QImage fitted = image;
        QSize const& pixelLimit = limits.second;
        if (avatarHasPixelLimit(pixelLimit)
            && (image.width() > pixelLimit.width() || image.height() > pixelLimit.height())) {
            LOG_TRACE << L"Необходимо изменить размер";
            fitted = image.scaled(pixelLimit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        result = convertImage(fitted, limits.first, target);
        if (!result.isEmpty()) {
            LOG_INFO << L"Сконвертирвоали в формат " << target.toStdWString() << L" полученный размер "
                     << result.size();
            break;
        }
    }
    // Still empty when no target was accepted, writable and small enough. The caption fills the %1
    // of the message.
    if (result.isEmpty())
        throw new notification::CError(imageFromatNotConverted, a_accountCaption);
    return result;
}

} // namespace NAvatar

} // namespace NKernel
