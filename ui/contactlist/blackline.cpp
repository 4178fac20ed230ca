/*
 * Paints its whole area black; the fixed vertical policy with a hint one pixel high keeps layouts
 * from making it thicker.
 */
#include "blackline.h"

#include <QPainter>

CBlackLine::CBlackLine(QWidget* a_parent)
    : QWidget(a_parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize CBlackLine::sizeHint() const
{
    return QSize(0, 1);
}

void CBlackLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    painter.drawRect(rect());
}
