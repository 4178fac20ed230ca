/*
 * Checks by comparing images that the style leaves out the panel of tool buttons and passes
 * another element on to its base style. Both tests draw through the same helper, so size,
 * background and rectangle are equal and a difference can come from the style alone.
 */
#include <zyl/controls/zylstyle.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>

#include <memory>

namespace {

QImage paint(QStyle& a_style, QStyle::PrimitiveElement a_element, QStyleOption& a_option)
{
    QImage image(40, 30, QImage::Format_ARGB32);
    // A transparent start lets a primitive that draws nothing match a blank image.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    a_option.rect = image.rect();
    a_style.drawPrimitive(a_element, &a_option, &painter);
    return image;
}

} // namespace

TEST(ToolButtonStyle, toolButtonPanelIsNotDrawnInAnyState)
{
    CZylStyle style;
    QImage blank(40, 30, QImage::Format_ARGB32);
    blank.fill(Qt::transparent);
    for (QStyle::State state : { QStyle::State(QStyle::State_Enabled), QStyle::State_Enabled | QStyle::State_MouseOver,
             QStyle::State_Enabled | QStyle::State_Sunken, QStyle::State_Enabled | QStyle::State_On }) {
        QStyleOptionToolButton option;
        option.state = state;
        EXPECT_EQ(paint(style, QStyle::PE_PanelButtonTool, option), blank);
    }
}

TEST(ToolButtonStyle, otherElementsAreDrawnAsTheBaseStyleDrawsThem)
{
    CZylStyle style;
    // create returns null for a style that is not installed, and then Fusion is taken. The images
    // match only if the style under test rests on the same base.
    std::unique_ptr<QStyle> base(QStyleFactory::create(QStringLiteral("plastique")));
    if (!base)
        base.reset(QStyleFactory::create(QStringLiteral("Fusion")));
    QStyleOptionButton option;
    option.state = QStyle::State_Enabled | QStyle::State_Raised;
    EXPECT_EQ(paint(style, QStyle::PE_PanelButtonCommand, option), paint(*base, QStyle::PE_PanelButtonCommand, option));
}
