/*
 * Checks the image cache in both its uses: pictures loaded by file path through pixmap, and
 * pictures stored under a name and fetched, whole or cut to a size, through pix. The tests save
 * small two-coloured PNGs, then tell results apart by pixel colour, and tell a held pixmap from a
 * newly made one by its cacheKey.
 */
#include <zyl/paths/imagerepository.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

struct PixmapCache : testing::Test
{
    QTemporaryDir folder;
    Ptr<CImageRepository> cache = _new_ptr(new CImageRepository(Ptr<ISmartObject>()));

    // Left half red, right half blue, so that cuts and scales can be told apart.
    QString picture(QString const& a_name, QSize const& a_size, QColor const& a_left = Qt::red)
    {
        QImage image(a_size, QImage::Format_RGB32);
        image.fill(Qt::blue);
        // The painter is a temporary that ends with this statement, so painting is finished before
        // the image is saved.
        QPainter(&image).fillRect(0, 0, a_size.width() / 2, a_size.height(), a_left);
        QString const path = folder.filePath(a_name);
        // Not an ASSERT, which could not be used in a function that returns a value.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
};

} // namespace

TEST_F(PixmapCache, missingFileGivesThePlaceholder)
{
    QImage const placeholder = cache->pixmap(folder.filePath(QStringLiteral("absent.png"))).toImage();
    ASSERT_EQ(placeholder.size(), QSize(100, 100));
    EXPECT_EQ(placeholder.pixelColor(50, 10), QColor(Qt::white));
    EXPECT_EQ(placeholder.pixelColor(0, 50), QColor(Qt::black));
    EXPECT_EQ(placeholder.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(placeholder.pixelColor(20, 80), QColor(Qt::red));
    EXPECT_EQ(cache->pixmap(folder.filePath(QStringLiteral("absent.png")), QSize(10, 10)).size(), QSize(10, 10));
}

TEST_F(PixmapCache, namedImageIsCutFromTheCentreOfAnExpandingScale)
{
    ASSERT_TRUE(cache->storePix(QStringLiteral("wide"), picture(QStringLiteral("wide.png"), QSize(100, 50))));
    QPixmap const cut = cache->pix(QStringLiteral("wide"), QSize(32, 32));
    ASSERT_EQ(cut.size(), QSize(32, 32));
    // 64x32 scale, columns 16..47 kept: red left of centre, blue right of it
    QImage const image = cut.toImage();
    EXPECT_EQ(image.pixelColor(2, 16), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(29, 16), QColor(Qt::blue));
    // The cut is itself held under the name, "imageRepository" and the size joined together, so a
    // plain lookup of that key finds the same pixmap.
    EXPECT_EQ(cache->pix(QStringLiteral("wideimageRepository32x32")).cacheKey(), cut.cacheKey());
    EXPECT_EQ(cache->pix(QStringLiteral("wide")).size(), QSize(100, 50));
    EXPECT_TRUE(cache->pix(QStringLiteral("unknown"), QSize(32, 32)).isNull());
}

TEST_F(PixmapCache, storingAgainNeedsReplaceAndKeepsEarlierCuts)
{
    QString const first = picture(QStringLiteral("a.png"), QSize(40, 40));
    QString const second = picture(QStringLiteral("b.png"), QSize(40, 40), Qt::green);
    ASSERT_TRUE(cache->storePix(QStringLiteral("n"), first));
    // The cut has to be taken before the replacement: storing anew changes the full picture only,
    // and the 20x20 cut of the old one is still handed out.
    qint64 const earlierCut = cache->pix(QStringLiteral("n"), QSize(20, 20)).cacheKey();
    EXPECT_FALSE(cache->storePix(QStringLiteral("n"), second));
    EXPECT_FALSE(cache->storePix(QStringLiteral("other"), folder.filePath(QStringLiteral("none.png"))));
    EXPECT_TRUE(cache->storePix(QStringLiteral("n"), second, QSize(), true));
    EXPECT_EQ(cache->pix(QStringLiteral("n"), QSize(20, 20)).cacheKey(), earlierCut);
    EXPECT_EQ(cache->pix(QStringLiteral("n")).toImage().pixelColor(5, 5), QColor(Qt::green));
}

TEST_F(PixmapCache, resetForgetsOnlyWhatIsHeldForTheCurrentFile)
{
    QString const a = picture(QStringLiteral("a.png"), QSize(40, 40));
    QString const b = picture(QStringLiteral("b.png"), QSize(40, 40));
    qint64 const scaledA = cache->pixmap(a, QSize(10, 10)).cacheKey();
    // Makes b the current file, so the reset of a on the next line leaves its scaled copy in
    // place.
    cache->pixmap(b);
    cache->reset(a);
    EXPECT_EQ(cache->pixmap(a, QSize(10, 10)).cacheKey(), scaledA);

    // The lookup of a just above made that file current, so b is asked for again before its reset;
    // only then does the reset drop it and force a new load.
    qint64 const loadedB = cache->pixmap(b).cacheKey();
    EXPECT_EQ(cache->pixmap(b).cacheKey(), loadedB);
    cache->reset(b);
    EXPECT_NE(cache->pixmap(b).cacheKey(), loadedB);
}
