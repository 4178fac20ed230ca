/*
 * Draws single contact rows with the full delegate into an image and reads the pixels back, so
 * geometry, colours and placeholder text are tested without a view. The fixture sets the sizes by
 * hand and saves a red avatar and a green status icon where the world's fake paths point. paint()
 * renders one row for a given icon, header and text; the tests then probe single pixels, ask
 * inked() about a region or compare two whole images.
 */
#include "ui/contactlist/fakes/contactlist_world.h"

#include "contactlistfulldelegate.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

namespace {

// The account header's row: 40, 5, 5, 5 and 85, 50 high at (0, 0).
class DelegateTest : public testing::Test
{
protected:
    DelegateTest()
        : delegate(world.core, nullptr)
    {
        delegate.m_avatarSize = 40;
        delegate.m_statusWidth = 5;
        delegate.m_avatarSpacing = 5;
        delegate.m_textSpacing = 5;
        delegate.m_textScale = 85;
        QDir().mkpath(world.home.path() + "/.ZYL/avatars");
        QImage avatar(40, 40, QImage::Format_ARGB32);
        avatar.fill(QColor(255, 0, 0));
        // paint() passes "me" as the avatar's name, which CListPaths::avatar() turns into this
        // path under the world's home.
        avatar.save(world.home.path() + "/.ZYL/avatars/me.png");
        QDir().mkpath(world.home.path() + "/status");
        QImage icon(18, 18, QImage::Format_ARGB32);
        icon.fill(QColor(0, 128, 0));
        icon.save(world.home.path() + "/status/5.png");
    }

    QImage paint(int a_icon, QString const& a_header, QString const& a_text) const
    {
        QImage image(300, 50, QImage::Format_ARGB32);
        // A new QImage holds uninitialised pixels; without the fill, two equal rows could differ
        // when whole images are compared.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 300, 50);
        delegate.paintZylContact(&painter, option,
            { 2, QStringLiteral("Я"), int(ContactStatus::Online), 0, 0, QStringLiteral("me"), a_icon, a_header,
                a_text },
            false, false);
        return image;
    }

    // Whether anything but the window colour is drawn in the rectangle.
    static bool inked(QImage const& a_image, QRect const& a_rect)
    {
        // The top right corner stands for the background, so a caller must pick a rectangle whose
        // corner there is free of text.
        QRgb const window = a_image.pixel(a_rect.right(), a_rect.top());
        for (int y = a_rect.top(); y <= a_rect.bottom(); ++y)
            for (int x = a_rect.left(); x <= a_rect.right(); ++x)
                if (a_image.pixel(x, y) != window)
                    return true;
        return false;
    }

    // Declared before the delegate, which is built from the world's core and so has to be
    // destroyed first.
    CContactListWorld world;
    CContactListFullDelegate delegate;
};

TEST_F(DelegateTest, TheAvatarSitsInItsBorderAndTheStatusBarSpansTheRowLessTheInset)
{
    QImage const image = paint(-1, QStringLiteral("Дома"), QString());
    // The 40 pixels of the avatar run from 6 to 45 on both axes, which leaves 5 and 46 to the
    // border.
    EXPECT_EQ(QColor(image.pixel(6, 25)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(45, 25)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(25, 6)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(25, 45)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(image.pixel(25, 5)), QColor(0, 0, 0)) << "the border";
    EXPECT_EQ(QColor(image.pixel(25, 46)), QColor(0, 0, 0));

    QRect const bar = delegate.zylContactStatusRect(QRect(0, 0, 300, 50));
    EXPECT_EQ(bar.width(), 5);
    // 50 less 5 at each end leaves 40 pixels, rows 5 to 44, as QRect::bottom() is the last row
    // inside.
    EXPECT_EQ(bar.top(), 5);
    EXPECT_EQ(bar.bottom(), 44);
    QColor const online = world.gui->colorByStatus(ContactStatus::Online);
    EXPECT_EQ(QColor(image.pixel(bar.center().x(), 5)), online);
    EXPECT_EQ(QColor(image.pixel(bar.center().x(), 44)), online);
    EXPECT_NE(QColor(image.pixel(bar.center().x(), 45)), online);
    EXPECT_EQ(delegate.sizeHint({}, {}), QSize(0, 0));
}

TEST_F(DelegateTest, AnEmptyUserStatusShowsItsPlaceholderOnlyWithoutAnIcon)
{
    QRect const caption = delegate.zylContactCaptionRect(QRect(0, 0, 300, 50));
    int const middle = 24;
    // The text box right of where an icon would stand.
    QRect const box(QPoint(caption.left() + 30, middle + 2), QPoint(290, 50 - 5 - 3));
    EXPECT_TRUE(inked(paint(-1, QString(), QString()), box)) << "\"Х-статус\"";
    EXPECT_FALSE(inked(paint(5, QString(), QString()), box));
    EXPECT_EQ(paint(-1, QString(), QString()), paint(-1, QStringLiteral("Х-статус"), QString()))
        << "in Russian, as the rest of the list";
}

TEST_F(DelegateTest, LineBreaksOfTheUserStatusAreDrawnAsBlanks)
{
    // A carriage return with its line feed gives one blank, not two.
    EXPECT_EQ(paint(-1, QStringLiteral("на\nработе"), QStringLiteral("до\r\nвечера")),
        paint(-1, QStringLiteral("на работе"), QStringLiteral("до вечера")));
    // The comparison above would also hold if nothing after the blank were drawn; this one rules
    // that out.
    EXPECT_NE(paint(-1, QStringLiteral("на работе"), QString()), paint(-1, QStringLiteral("на"), QString()));
}

} // namespace
