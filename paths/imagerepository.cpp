/*
 * Serves pixmaps from two independent stores. Pictures registered by storePix() live in m_named
 * and are fetched with pix(), which adds cropped copies for the sizes asked for. Pictures fetched
 * by file path go through pixmap(): m_loaded holds the last original, and m_scaled holds versions
 * by path and size, made from that original. Both path caches are filled on demand and cleared
 * when a new picture enters, which bounds their memory.
 */
#include <zyl/paths/imagerepository.h>
#include <zyl/paths/picturereader.h>

#include <QPainter>

namespace {

constexpr int kPlaceholderSide = 100;

// White, a black outline and a red cross: what an unreadable file shows.
QImage drawPlaceholder()
{
    QImage image(kPlaceholderSide, kPlaceholderSide, QImage::Format_RGB32);
    QPainter painter(&image);
    // Shifted by half a pixel so that the 1-pixel pen runs along pixel centres: the frame spans
    // 0.5 to 99.5 and the outline falls on pixels 0 and 99. Outline and brush together cover the
    // whole image, whose memory starts uninitialised.
    QRectF const frame(0.5, 0.5, kPlaceholderSide - 1, kPlaceholderSide - 1);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(frame);
    painter.setPen(QPen(Qt::red, 10, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawLine(frame.topLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomLeft());
    return image;
}

// A default QSize is -1 by -1 and fails here, which callers take as "keep the original size"; zero
// passes.
bool isValidSize(QSize const& a_size)
{
    return a_size.width() >= 0 && a_size.height() >= 0;
}

} // namespace

uint qHash(CImageRepository::ScaledKey const& a_key, uint a_seed)
{
    // 10x20 and 20x10 of one path hash alike, so the key's equality has to tell them apart.
    return qHash(a_key.path, a_seed) + uint(a_key.size.width()) + uint(a_key.size.height());
}

CImageRepository::CImageRepository(Ptr<ISmartObject> const& a_application)
    : CSmartObjectEx<ISmartObject>(a_application)
    , m_noImage(drawPlaceholder())
{
}

bool CImageRepository::storePix(QString const& a_name, QString const& a_path, QSize const& a_size, bool a_replace)
{
    // Read before the name is looked up, so an unreadable file cannot displace a picture already
    // stored.
    QImage image = paths::readPicture(a_path);
    if (image.isNull())
        return false;
    if (m_named.contains(a_name) && !a_replace)
        return false;
    if (isValidSize(a_size))
        image = image.scaled(a_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_named.insert(a_name, QPixmap::fromImage(image));
    return true;
}

QPixmap CImageRepository::pix(QString const& a_name, QSize const& a_size)
{
    // Sized copies share the map with the originals under a longer key: "a" at 16x16 becomes
    // "aimageRepository16x16".
    QString const key = isValidSize(a_size)
        ? a_name + QStringLiteral("imageRepository") + QStringLiteral("%1x%2").arg(a_size.width()).arg(a_size.height())
        : a_name;
    auto const found = m_named.constFind(key);
    if (found != m_named.constEnd())
        return found.value();
    if (!m_named.contains(a_name))
        return QPixmap();

    // Scaled to cover the wanted size, then cut from the middle. A 100x50 picture asked for at
    // 20x20 becomes 40x20, and the cut starts at x = (40 - 20) / 2 = 10, y = 0.
    QPixmap const scaled = pix(a_name).scaled(a_size, Qt::KeepAspectRatioByExpanding, Qt::FastTransformation);
    QRect const centre((scaled.width() - a_size.width()) / 2, (scaled.height() - a_size.height()) / 2, a_size.width(),
        a_size.height());
    m_named.insert(key, scaled.copy(centre));
    return pix(key);
}

QPixmap CImageRepository::pixmap(QString const& a_path)
{
    return getOriginalPixmap(a_path);
}

QPixmap CImageRepository::pixmap(QString const& a_path, QSize const& a_size)
{
    return getScaledPixmap(a_path, a_size);
}

void CImageRepository::reset(QString const& a_path)
{
    if (!m_loaded.contains(a_path))
        return;
    // keys() returns a separate list, so removing entries does not disturb the loop.
    for (ScaledKey const& key : m_scaled.keys()) {
        if (key.path == a_path)
            m_scaled.remove(key);
    }
    m_loaded.remove(a_path);
}

QPixmap CImageRepository::getOriginalPixmap(QString const& a_path)
{
    if (!m_loaded.contains(a_path))
        cachePixmap(a_path);
    return m_loaded.value(a_path);
}

QPixmap CImageRepository::getScaledPixmap(QString const& a_path, QSize const& a_size)
{
    ScaledKey const key { a_path, a_size };
    if (!m_scaled.contains(key))
        cachePixmap(a_path, a_size);
    return m_scaled.value(key);
}

void CImageRepository::cachePixmap(QString const& a_path)
{
    QImage image = paths::readPicture(a_path);
    // The placeholder is cached like a real picture, so an unreadable file is not tried again on
    // each request while its entry lasts.
    if (image.isNull())
        image = m_noImage;
    QPixmap const loaded = QPixmap::fromImage(image);
    m_loaded.clear();
    m_loaded.insert(a_path, loaded);
    // Also filed under its natural size, so a request for exactly that size needs no scaling.
    m_scaled.insert(ScaledKey { a_path, loaded.size() }, loaded);
}

void CImageRepository::cachePixmap(QString const& a_path, QSize const& a_size)
{
    // The original is fetched before m_scaled is cleared, because loading it adds an entry of its
    // own there; after the clear only the requested size remains.
    QPixmap const scaled = getOriginalPixmap(a_path).scaled(a_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_scaled.clear();
    m_scaled.insert(ScaledKey { a_path, a_size }, scaled);
}
