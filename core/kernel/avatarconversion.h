#pragma once

#include <weftline/notification/notification_error.h>

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSize>
#include <QString>

namespace NKernel {

ZYL_DECLARE_ERROR(imageFromatNotSupported);
// %1 the account's caption.
ZYL_DECLARE_ERROR(imageFromatNotConverted);

// Turns the picture the user chose for an account into one the protocols
// accept: an accepted MIME type within its byte and pixel limits.
namespace NAvatar {

// The largest encoded size in bytes and the largest width and height; 0 or
// less switches a limit off.
using Limits = QPair<int, QSize>;

// The accepted formats by MIME type.
QMap<QString, Limits> avatarFormatList();
// For the MIME type of a picture, the target MIME types in the order they
// are tried.
QHash<QString, QList<QString>> buildConverorTable();
// Appends every item of a_other that a_list did not hold at the call.
void appendNonContaions(QList<QString>& a_list, QList<QString> const& a_other);
// The encoder name of a MIME type; null when none.
char const* mimeImageFormat(QString const& a_mimeType);
// The MIME type of a format name that Qt detects; empty when none.
QString imageFormatMime(QByteArray const& a_format);
bool isGoodFormat(int a_byteSize, QSize const& a_size, Limits const& a_limits);
QByteArray saveImage(QImage const& a_image, int a_quality, char const* a_format);
// The image encoded within the byte limit, shrunk while needed; empty when
// an edge reaches 10 pixels first.
QByteArray convertImage(QImage const& a_image, int a_byteLimit, QString const& a_mimeType);
// The image and the MIME type of its data; throws imageFromatNotSupported
// by pointer when nothing can be decoded.
QPair<QImage, QString> readImage(QByteArray const& a_data);
// The picture to send, the given bytes themselves when they already fit;
// throws a notification::CError by pointer when none can be made.
QByteArray convertAvatart(QByteArray const& a_data, QString const& a_accountCaption);

} // namespace NAvatar

} // namespace NKernel
