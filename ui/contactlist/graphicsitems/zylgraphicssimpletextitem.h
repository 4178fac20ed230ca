#pragma once

#include <QGraphicsSimpleTextItem>
#include <QRectF>
#include <QString>

// A text item that keeps its full text apart from what it shows, so that the
// shown text can be cut to the item's width.
class CZylGraphicsSimpleTextItem : public QGraphicsSimpleTextItem
{
public:
    explicit CZylGraphicsSimpleTextItem(QGraphicsItem* a_parent);

    void setText(QString const& a_text);
    QString fullText() const { return m_text; }
    void setBoundingRect(QRectF const& a_rect);
    QRectF boundingRect() const override;

private:
    QString m_text;
    QRectF m_boundingRect;
};
