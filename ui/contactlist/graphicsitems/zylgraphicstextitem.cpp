/*
 * Switches between the cut text on display and the full text under edit. m_text holds the full
 * text: focusInEvent puts it into the document, and focusOutEvent takes the edited document back
 * through finishEdit, which emits itemTextChanged. Enter and Escape report nothing themselves;
 * they end the interaction, and the loss of focus that follows does the reporting.
 */
#include "zylgraphicstextitem.h"

#include "elidedtext.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGraphicsSceneContextMenuEvent>
#include <QKeyEvent>
#include <QTextCursor>

CZylGraphicsTextItem::CZylGraphicsTextItem()
    : m_boundingRect(0, 0, 100, 18)
{
}

void CZylGraphicsTextItem::setPlainText(QString const& a_text)
{
    m_text = a_text;
    NContactList::ElidedText const elided = NContactList::elideText(m_text, font(), boundingRect().width());
    QGraphicsTextItem::setPlainText(elided.shown);
    setToolTip(elided.toolTip);
}

void CZylGraphicsTextItem::setBoundingRect(QRectF const& a_rect)
{
    prepareGeometryChange();
    m_boundingRect = a_rect;
    // The cut starts again from the full text, so a wider rectangle brings back what a narrower
    // one hid.
    setPlainText(m_text);
}

QRectF CZylGraphicsTextItem::boundingRect() const
{
    return m_boundingRect;
}

void CZylGraphicsTextItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* a_event)
{
    // An ignored event goes on to the item beneath, and the text editor's own menu stays closed.
    a_event->ignore();
}

void CZylGraphicsTextItem::mousePressEvent(QGraphicsSceneMouseEvent* a_event)
{
    QGraphicsTextItem::mousePressEvent(a_event);
    // The event lives no longer than this call, so a receiver must use it directly and not through
    // a queued connection.
    emit mousePressSignal(a_event);
}

void CZylGraphicsTextItem::focusInEvent(QFocusEvent* a_event)
{
    QGraphicsTextItem::setPlainText(m_text);
    QGraphicsTextItem::focusInEvent(a_event);
}

void CZylGraphicsTextItem::keyPressEvent(QKeyEvent* a_event)
{
    switch (a_event->key()) {
    case Qt::Key_Escape:
        // The text from before the edit goes back; losing the focus then
        // reports it, which the owner takes as no change.
        QGraphicsTextItem::setPlainText(m_text);
        stopInteraction();
        return;
    case Qt::Key_Enter:
    case Qt::Key_Return:
        // Without an event nothing is taken or reported yet: giving up the focus calls finishEdit
        // again with one, and reporting here as well would send the text twice.
        finishEdit(nullptr);
        return;
    default:
        QGraphicsTextItem::keyPressEvent(a_event);
    }
}

void CZylGraphicsTextItem::focusOutEvent(QFocusEvent* a_event)
{
    finishEdit(a_event);
}

void CZylGraphicsTextItem::finishEdit(QFocusEvent* a_event)
{
    if (a_event)
        setPlainText(toPlainText());
    stopInteraction();
    setTextCursor(QTextCursor());
    update();
    if (!a_event)
        return;
    emit itemTextChanged(m_text);
    // The base setter changes just what is displayed, so m_text keeps the edited text behind this
    // notice.
    QGraphicsTextItem::setPlainText(QCoreApplication::translate("QObject", "Переименовываем..."));
}

void CZylGraphicsTextItem::stopInteraction()
{
    setTextInteractionFlags(Qt::NoTextInteraction);
    setFlag(QGraphicsItem::ItemIsSelectable, false);
    setFlag(QGraphicsItem::ItemIsFocusable, false);
}
