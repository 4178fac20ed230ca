/*
 * Asks CStandardIconStyle and a Fusion style made by QStyleFactory for the same icons with the
 * same option, then compares the lists of sizes and the rendered pixels.
 */
#include "standardiconstyle.h"

#include <gtest/gtest.h>

#include <QStyleFactory>
#include <QStyleOption>

#include <memory>

// The tool bars' extension arrows are Fusion's own, at each of its sizes and
// in both directions; every other icon is Fusion's.
TEST(StandardIconStyle, givesFusionsIconsPixelForPixel)
{
    std::unique_ptr<QStyle> const fusion(QStyleFactory::create(QStringLiteral("fusion")));
    CStandardIconStyle const style;
    EXPECT_EQ(QStringLiteral("fusion"), style.objectName());
    for (Qt::LayoutDirection const direction : { Qt::LeftToRight, Qt::RightToLeft }) {
        QStyleOption option;
        option.direction = direction;
        for (QStyle::StandardPixmap const kind : { QStyle::SP_ToolBarHorizontalExtensionButton,
                 QStyle::SP_ToolBarVerticalExtensionButton, QStyle::SP_DialogOkButton }) {
            SCOPED_TRACE(testing::Message() << "icon " << kind << " direction " << direction);
            QIcon const expected = fusion->standardIcon(kind, &option);
            QIcon const icon = style.standardIcon(kind, &option);
            // Two icons without sizes would compare equal below, so the reference icon must first
            // prove that it holds something.
            ASSERT_FALSE(expected.availableSizes().isEmpty());
            EXPECT_EQ(expected.availableSizes(), icon.availableSizes());
            // 12x12 and 64x40 are asked for besides the listed sizes, so that QIcon's choice and
            // scaling are compared too, once for a shape that is not square.
            for (QSize const& size : expected.availableSizes() + QList<QSize> { QSize(12, 12), QSize(64, 40) })
                for (QIcon::Mode const mode : { QIcon::Normal, QIcon::Disabled })
                    EXPECT_EQ(expected.pixmap(size, mode).toImage(), icon.pixmap(size, mode).toImage())
                        << size.width() << "x" << size.height() << " mode " << mode;
        }
    }
}
