/*
 * A slightly transparent menu with rounded corners and an optional coloured stripe down its left
 * edge. Each resize to a non-empty size rebuilds the window mask; each paint draws the stripe over
 * what QMenu drew.
 */
#include <zyl/controls/zylmenu.h>

#include <QBitmap>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>

CZylMenu::CZylMenu(QWidget* a_parent, bool a_deleteOnClose)
    : QMenu(a_parent)
{
    setWindowOpacity(0.9);
    if (a_deleteOnClose)
        setAttribute(Qt::WA_DeleteOnClose);
}

void CZylMenu::setStripeWidth(int a_width)
{
    m_stripeWidth = a_width;
    update();
}

void CZylMenu::setStripeColor(QColor const& a_color)
{
    m_stripeColor = a_color;
    update();
}

// The radii are percentages of half the side, so corners stay about 4 pixels: 200 wide gives 4
// percent of 100, 100 high gives 8 percent of 50. Sides over 800 round down to 0.
QSize CZylMenu::roundnessFor(QSize const& a_size)
{
    // A degenerate menu gets square corners rather than a division by zero.
    return QSize(a_size.width() > 0 ? 800 / a_size.width() : 0, a_size.height() > 0 ? 800 / a_size.height() : 0);
}

void CZylMenu::paintEvent(QPaintEvent* a_event)
{
    QMenu::paintEvent(a_event);
    if (m_stripeWidth <= 0)
        return;
    QPainter painter(this);
    painter.setPen(m_stripeColor);
    painter.setBrush(m_stripeColor);
    // The pen's outline adds a pixel each way, so a stripe of 5 is drawn as a rectangle 4 wide.
    painter.drawRect(0, 0, m_stripeWidth - 1, height() - 1);
}

void CZylMenu::resizeEvent(QResizeEvent* a_event)
{
    QMenu::resizeEvent(a_event);
    QSize const size = a_event->size();
    if (size.isEmpty())
        return;
    QPixmap shape(size);
    shape.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the mask is taken from the pixmap.
        QPainter painter(&shape);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::black);
        QSize const roundness = roundnessFor(size);
        painter.drawRoundedRect(
            QRect(0, 0, size.width() - 1, size.height() - 1), roundness.width(), roundness.height(), Qt::RelativeSize);
    }
    setMask(shape.mask());
}
