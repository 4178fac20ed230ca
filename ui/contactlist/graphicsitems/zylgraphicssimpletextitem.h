#pragma once

#include <QGraphicsSimpleTextItem>
#include <QRectF>
#include <QString>

// A text item that keeps its full text apart from what it shows: it shows
// the text cut to its rectangle's width, with the full text as tool tip
// when it had to be cut.
class CZylGraphicsSimpleTextItem : public QGraphicsSimpleTextItem
{
public:
    explicit CZylGraphicsSimpleTextItem(QGraphicsItem* a_parent);

    void setText(QString const& a_text);
    QString fullText() const { return m_text; }
    void setBoundingRect(QRectF const& a_rect);
    QRectF boundingRect() const override;
    // Cuts the text again for the new font: a text cut for a wider font
    // would stay cut with room to spare.
    void setFont(QFont const& a_font);

private:
    void applyText();

    QString m_text;
    QRectF m_boundingRect;
};
