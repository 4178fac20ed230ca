/*
 * Paints the current colour into the button's icon and reports choices through one signal,
 * selected(). A click on the face sends the current colour. A menu choice stores its colour first
 * and then emits clicked(), so it takes the same path. setColor on its own redraws the icon and
 * reports nothing.
 */
#include "colorbutton.h"

#include "colormenu.h"
#include <weftline/reference/asserter.h>
#include <zyl/controls/zylstyle.h>

#include <QImage>
#include <QPainter>

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 26;
constexpr int kIconSide = 22;
// The colour bar, or the cross for no colour, at the foot of the icon.
constexpr int kBarLeft = 2;
constexpr int kBarTop = 16;
// Taller than the room left: from row 16 of a 22 pixel icon the painter clips the bar to the last
// 6 rows.
constexpr int kBarSide = 20;
constexpr int kCrossRight = 20;
constexpr int kCrossBottom = 20;

} // namespace

CColorButton::CColorButton(QWidget* a_parent)
    : QToolButton(a_parent)
    , m_color(Qt::red)
{
    setFixedSize(kWidth, kHeight);
    m_menu = new CColorMenu(this);
    ZYL_ASSERT(connect(m_menu, &CColorMenu::activated, this, &CColorButton::menuColor));
    ZYL_ASSERT(connect(this, &QToolButton::clicked, this, &CColorButton::buttonClicked));
    setPopupMode(QToolButton::MenuButtonPopup);
    setMenu(m_menu);
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    setupIcon();
    QStyle* const style = createPlastiqueStyle();
    // setStyle does not take ownership, so the parent is what deletes the style with the button.
    style->setParent(this);
    setStyle(style);
}

void CColorButton::setNoColor(bool a_show)
{
    m_menu->setNoColor(a_show);
}

void CColorButton::setPixmap(QPixmap const& a_pixmap)
{
    m_pixmap = a_pixmap;
    setupIcon();
}

void CColorButton::setupIcon()
{
    QImage image(kIconSide, kIconSide, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, which would show wherever nothing is painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (!m_pixmap.isNull())
        painter.drawPixmap(0, 0, m_pixmap);
    if (m_color.isValid()) {
        painter.fillRect(kBarLeft, kBarTop, kBarSide, kBarSide, m_color);
    } else {
        painter.drawLine(kBarLeft, kBarTop, kCrossRight, kCrossBottom);
        painter.drawLine(kBarLeft, kCrossBottom, kCrossRight, kBarTop);
    }
    // The painter has to release the image before it is converted.
    painter.end();
    setIcon(QIcon(QPixmap::fromImage(image)));
}

void CColorButton::setColor(QColor a_color)
{
    m_color = a_color;
    setupIcon();
}

void CColorButton::buttonClicked()
{
    emit selected(m_color);
}

void CColorButton::menuColor(QColor a_color)
{
    setColor(a_color);
    // The button's own connection reports the choice as selected(), once.
    emit clicked();
}
