/*
 * Draws a caption cut to the item's rectangle and puts off measuring it until the result is
 * needed. setText, setBoundingRect and setFont store the new value and lower m_elided; paint, text
 * and toolTip then go through elide, which makes the cut and raises the flag again. The base class
 * keeps the font, brush, pen and tool tip, while the text lives in m_text and m_shown, so size,
 * hit area and painting are worked out here.
 */
#include "zylgraphicssimpletextitem.h"

#include "elidedtext.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTextLayout>

// The flag starts raised because an empty text needs no cut: the empty m_shown is already right.
CZylGraphicsSimpleTextItem::CZylGraphicsSimpleTextItem(QGraphicsItem* a_parent)
    : QGraphicsSimpleTextItem(a_parent)
    , m_elided(true)
{
}

void CZylGraphicsSimpleTextItem::setText(QString const& a_text)
{
    if (a_text == m_text)
        return;
    m_text = a_text;
    m_elided = false;
    update();
}

QString CZylGraphicsSimpleTextItem::text()
{
    elide();
    return m_shown;
}

QString CZylGraphicsSimpleTextItem::toolTip()
{
    elide();
    return QGraphicsSimpleTextItem::toolTip();
}

void CZylGraphicsSimpleTextItem::setBoundingRect(QRectF const& a_rect)
{
    if (a_rect == m_boundingRect)
        return;
    // The scene must hear of the change while boundingRect still gives the old rectangle, or its
    // index would go stale. This also schedules the repaint, so no update follows.
    prepareGeometryChange();
    m_boundingRect = a_rect;
    m_elided = false;
}

void CZylGraphicsSimpleTextItem::setFont(QFont const& a_font)
{
    if (a_font == font())
        return;
    QGraphicsSimpleTextItem::setFont(a_font);
    m_elided = false;
    update();
}

QRectF CZylGraphicsSimpleTextItem::boundingRect() const
{
    return m_boundingRect;
}

QPainterPath CZylGraphicsSimpleTextItem::shape() const
{
    QPainterPath path;
    path.addRect(textRect());
    return path;
}

bool CZylGraphicsSimpleTextItem::contains(QPointF const& a_point) const
{
    return textRect().contains(a_point);
}

// A const item cannot store a pending cut, so it is measured for this call alone. With a shown
// text 60 wide in a rectangle 200 wide, a click at x = 100 misses.
QRectF CZylGraphicsSimpleTextItem::textRect() const
{
    // Asked by a click, long after the text was painted and cut.
    QString const shown = m_elided ? m_shown : NContactList::elideText(m_text, font(), m_boundingRect.width()).shown;
    if (shown.isEmpty())
        return QRectF();
    QFontMetricsF const metrics(font());
    return QRectF(0, 0, metrics.horizontalAdvance(shown), metrics.height());
}

void CZylGraphicsSimpleTextItem::elide()
{
    if (m_elided)
        return;
    m_elided = true;
    NContactList::ElidedText const elided = NContactList::elideText(m_text, font(), m_boundingRect.width());
    m_shown = elided.shown;
    if (elided.toolTip != QGraphicsSimpleTextItem::toolTip())
        setToolTip(elided.toolTip);
}

void CZylGraphicsSimpleTextItem::paint(QPainter* a_painter, QStyleOptionGraphicsItem const*, QWidget*)
{
    // As the simple text item draws its one line, with the cut text.
    elide();
    if (m_shown.isEmpty())
        return;
    a_painter->setFont(font());
    QTextLayout layout(m_shown, font());
    // Text is drawn with the painter's pen, so the item's fill brush has to become the pen's
    // brush.
    QPen pen;
    pen.setBrush(brush());
    a_painter->setPen(pen);
    if (QGraphicsSimpleTextItem::pen().style() != Qt::NoPen || brush().style() != Qt::SolidPattern) {
        QTextLayout::FormatRange range;
        range.start = 0;
        range.length = m_shown.length();
        range.format.setTextOutline(QGraphicsSimpleTextItem::pen());
        layout.setFormats({ range });
    } else {
        a_painter->setBrush(Qt::NoBrush);
    }
    layout.setCacheEnabled(true);
    layout.beginLayout();
    while (layout.createLine().isValid()) { }
    layout.endLayout();
    qreal y = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine line = layout.lineAt(i);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.draw(a_painter, QPointF(0, 0));
}
