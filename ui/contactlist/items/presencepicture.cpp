#include "presencepicture.h"

#include <QIcon>
#include <QPainter>

namespace NContactList {

namespace {
constexpr int kSize = 16;
constexpr int kBadge = 9;
} // namespace

QPixmap presencePicture(QIcon const* a_protocolIcon, bool a_connected, QPixmap const& a_presence)
{
    if (!a_protocolIcon || a_protocolIcon->isNull())
        return a_presence.isNull() ? QPixmap()
                                   : a_presence.scaled(kSize, kSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPixmap picture(kSize, kSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(0, 0,
        a_protocolIcon->pixmap(QSize(kSize, kSize), a_connected ? QIcon::Normal : QIcon::Disabled, QIcon::Off)
            .scaled(kSize, kSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    if (!a_presence.isNull())
        painter.drawPixmap(QRect(kSize - kBadge, kSize - kBadge, kBadge, kBadge), a_presence);
    return picture;
}

} // namespace NContactList
