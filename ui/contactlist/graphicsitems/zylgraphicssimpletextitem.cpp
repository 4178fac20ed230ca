#include "zylgraphicssimpletextitem.h"

CZylGraphicsSimpleTextItem::CZylGraphicsSimpleTextItem(QGraphicsItem* a_parent)
    : QGraphicsSimpleTextItem(a_parent)
{
}

void CZylGraphicsSimpleTextItem::setText(QString const& a_text)
{
    m_text = a_text;
    QGraphicsSimpleTextItem::setText(a_text);
}

void CZylGraphicsSimpleTextItem::setBoundingRect(QRectF const& a_rect)
{
    prepareGeometryChange();
    m_boundingRect = a_rect;
}

QRectF CZylGraphicsSimpleTextItem::boundingRect() const
{
    return m_boundingRect;
}
