#include "zylgraphicssimpletextitem.h"

#include "elidedtext.h"

CZylGraphicsSimpleTextItem::CZylGraphicsSimpleTextItem(QGraphicsItem* a_parent)
    : QGraphicsSimpleTextItem(a_parent)
{
}

void CZylGraphicsSimpleTextItem::setText(QString const& a_text)
{
    m_text = a_text;
    applyText();
}

void CZylGraphicsSimpleTextItem::setBoundingRect(QRectF const& a_rect)
{
    if (a_rect == m_boundingRect)
        return;
    prepareGeometryChange();
    m_boundingRect = a_rect;
    applyText();
}

void CZylGraphicsSimpleTextItem::setFont(QFont const& a_font)
{
    if (a_font == font())
        return;
    QGraphicsSimpleTextItem::setFont(a_font);
    applyText();
}

QRectF CZylGraphicsSimpleTextItem::boundingRect() const
{
    return m_boundingRect;
}

void CZylGraphicsSimpleTextItem::applyText()
{
    NContactList::ElidedText const elided = NContactList::elideText(m_text, font(), m_boundingRect.width());
    if (elided.shown != QGraphicsSimpleTextItem::text())
        QGraphicsSimpleTextItem::setText(elided.shown);
    if (elided.toolTip != toolTip())
        setToolTip(elided.toolTip);
}
