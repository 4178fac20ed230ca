/*
 * Draws a push button as a text link, without the style's frame. Entering and leaving change only
 * the weight kept in m_font and ask for a repaint; paintFont adds the size from the current
 * height, for painting and measuring alike.
 */
#include "linkbutton.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

constexpr int kNormalWeight = 50;
constexpr int kHoverWeight = 75;
// Beside the text, so that its ends are not on the button's edge.
constexpr int kTextRoom = 2;

} // namespace

CLinkButton::CLinkButton(QWidget*, QString const& text)
    : QPushButton(text, nullptr)
    , m_font(QStringLiteral("Arial"))
{
    m_font.setWeight(kNormalWeight);
    m_font.setUnderline(true);
    setCursor(Qt::PointingHandCursor);
}

void CLinkButton::enterEvent(QEvent* a_event)
{
    m_font.setWeight(kHoverWeight);
    update();
    QPushButton::enterEvent(a_event);
}

void CLinkButton::leaveEvent(QEvent* a_event)
{
    m_font.setWeight(kNormalWeight);
    update();
    QPushButton::leaveEvent(a_event);
}

QFont CLinkButton::paintFont(int a_weight) const
{
    QFont font = m_font;
    font.setWeight(a_weight);
    // Three quarters of the height: 15 for a button 20 high. The lower bound serves heights of 0
    // and 1, since a pixel size must be above zero.
    font.setPixelSize(std::max(1, height() * 3 / 4));
    return font;
}

QSize CLinkButton::sizeHint() const
{
    return { QFontMetrics(paintFont(kHoverWeight)).horizontalAdvance(text()) + kTextRoom, height() };
}

void CLinkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor const background = QApplication::palette().color(QPalette::Window);
    painter.setPen(QPen(background, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(background);
    painter.drawRect(rect());
    painter.setFont(paintFont(m_font.weight()));
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignCenter, text());
}
