#pragma once

#include <QGraphicsSimpleTextItem>
#include <QRectF>
#include <QString>

// A text item that keeps its full text apart from what it shows: it shows
// the text cut to its rectangle's width, with the full text as tool tip
// when it had to be cut. The cut is worked out when the text is first
// painted or asked for: of thousands of entries only those on the screen
// pay for measuring their text.
class CZylGraphicsSimpleTextItem : public QGraphicsSimpleTextItem
{
public:
    explicit CZylGraphicsSimpleTextItem(QGraphicsItem* a_parent);

    void setText(QString const& a_text);
    QString fullText() const { return m_text; }
    // What the item shows and its tool tip.
    QString text();
    QString toolTip();
    void setBoundingRect(QRectF const& a_rect);
    QRectF boundingRect() const override;
    // Cuts the text again for the new font: a text cut for a wider font
    // would stay cut with room to spare.
    void setFont(QFont const& a_font);
    // The shown text's own line, where a click hits it.
    QPainterPath shape() const override;
    bool contains(QPointF const& a_point) const override;
    void paint(QPainter* a_painter, QStyleOptionGraphicsItem const* a_option, QWidget* a_widget) override;

private:
    void elide();
    QRectF textRect() const;

    QString m_text;
    QString m_shown;
    QRectF m_boundingRect;
    bool m_elided;
};
