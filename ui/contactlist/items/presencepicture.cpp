#include "presencepicture.h"

#include <QIcon>
#include <QPainter>
#include <QPixmapCache>

namespace NContactList {

namespace {
constexpr int kSize = 16;
constexpr int kBadge = 9;

QPixmap composed(QIcon const* a_protocolIcon, bool a_connected, QPixmap const& a_presence)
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

} // namespace

// Every status report of every contact asks for its picture: Qt's pixmap
// cache hands out one picture for the same icon, state and presence, drawn
// once, and the entry sees nothing changed.
QPixmap presencePicture(QIcon const* a_protocolIcon, bool a_connected, QPixmap const& a_presence)
{
    QString const key = QStringLiteral("zyl-presence-%1-%2-%3")
                            .arg(a_protocolIcon ? a_protocolIcon->cacheKey() : 0)
                            .arg(int(a_connected))
                            .arg(a_presence.cacheKey());
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    picture = composed(a_protocolIcon, a_connected, a_presence);
    QPixmapCache::insert(key, picture);
    return picture;
}

} // namespace NContactList
