#pragma once

#include <QGraphicsTextItem>
#include <QRectF>
#include <QString>

// An editable text item that shows its text cut to its rectangle's width
// and reports the edited text once, when it loses the focus. The caption
// editor and the merge links of a merged contact are made of it.
class CZylGraphicsTextItem : public QGraphicsTextItem
{
    Q_OBJECT
public:
    CZylGraphicsTextItem();

    void setPlainText(QString const& a_text);
    QString fullText() const { return m_text; }
    void setBoundingRect(QRectF const& a_rect);
    QRectF boundingRect() const override;

signals:
    void itemTextChanged(QString a_newText);
    void mousePressSignal(QGraphicsSceneMouseEvent* event);

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent* a_event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* a_event) override;
    void focusInEvent(QFocusEvent* a_event) override;
    void focusOutEvent(QFocusEvent* a_event) override;
    void keyPressEvent(QKeyEvent* a_event) override;

private:
    // Ends the edit; with an event the edited text is taken and reported.
    void finishEdit(QFocusEvent* a_event);
    void stopInteraction();

    QString m_text;
    QRectF m_boundingRect;
};
