/*
 * Finds the start-up window and its graphics view, then searches the view's scene for the fields,
 * buttons and panel, and plays the mouse on them. Positions are mapped from item to scene to
 * viewport, and the events go to the viewport. Everything but window, view, isClosed and settled
 * relies on the view that find stores, so find must have returned true first, and the screen must
 * still exist.
 */
#include "startupscreen.h"

#include "driverreport.h"
#include "protocolitem.h"
#include <zyl/protocol/iprotocol.h>

#include <QApplication>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QTimeLine>
#include <QTreeWidget>

namespace {

// Into the value column, clear of its edge.
constexpr int kValueInset = 10;

} // namespace

bool CStartUpScreen::find()
{
    for (QWidget* const widget : QApplication::topLevelWidgets())
        if (widget->inherits("CStartUpWidget") && exposed(widget)) {
            m_screen = widget;
            m_view = widget->findChild<QGraphicsView*>();
            // The screen and view are stored even when a field is not there yet and the answer is
            // false, so a caller can ask again.
            return m_view && field(false) && field(true);
        }
    return false;
}

bool CStartUpScreen::isClosed() const
{
    // The pointer turns null when the window is deleted; it is also null before find, which reads
    // as closed.
    return !m_screen || !m_screen->isVisible();
}

QLineEdit* CStartUpScreen::field(bool a_password) const
{
    // Only a line edit that is itself the proxy's widget counts, not one nested inside an embedded
    // panel.
    for (QGraphicsItem* const item : m_view->scene()->items())
        if (auto* const proxy = dynamic_cast<QGraphicsProxyWidget*>(item))
            if (auto* const edit = qobject_cast<QLineEdit*>(proxy->widget()))
                if ((edit->echoMode() == QLineEdit::Password) == a_password)
                    return edit;
    return nullptr;
}

CProtocolItem* CStartUpScreen::button(QString const& a_signature) const
{
    for (QGraphicsItem* const item : m_view->scene()->items())
        if (auto* const protocol = dynamic_cast<CProtocolItem*>(item);
            protocol && protocol->protocol()->signature() == a_signature)
            return protocol;
    return nullptr;
}

QGraphicsProxyWidget* CStartUpScreen::panel() const
{
    for (QGraphicsItem* const item : m_view->scene()->items())
        if (auto* const proxy = dynamic_cast<QGraphicsProxyWidget*>(item))
            if (proxy->widget() && proxy->widget()->inherits("CLoginPropertyEditor"))
                return proxy;
    return nullptr;
}

bool CStartUpScreen::panelSlidIn() const
{
    // Compares for exact equality, so a panel still on its way does not count.
    return panel() && panel()->x() == field(false)->graphicsProxyWidget()->x();
}

QPoint CStartUpScreen::at(QGraphicsItem* a_item) const
{
    return m_view->mapFromScene(a_item->mapToScene(a_item->boundingRect().center()));
}

void CStartUpScreen::hover(QGraphicsItem* a_item) const
{
    QTest::mouseMove(m_view->viewport(), at(a_item));
}

void CStartUpScreen::click(QGraphicsItem* a_item) const
{
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, at(a_item));
}

void CStartUpScreen::clickValue(QTreeWidget* a_tree, QTreeWidgetItem* a_row) const
{
    // Scrolled first, because the row's rectangle below depends on the scroll position.
    a_tree->scrollToItem(a_row);
    // With column 1 starting at 120, the click lands at x = 130, halfway down the row.
    QPoint const value(
        a_tree->header()->sectionViewportPosition(1) + kValueInset, a_tree->visualItemRect(a_row).center().y());
    QGraphicsProxyWidget* const proxy = panel();
    // The tree lives inside the proxy's widget, so the point goes from its viewport to that
    // widget, then to the scene, then to the view.
    QPointF const inScene = proxy->mapToScene(a_tree->viewport()->mapTo(proxy->widget(), value));
    QPoint const point = m_view->mapFromScene(inScene);
    QTest::mouseMove(m_view->viewport(), point);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, point);
}

bool CStartUpScreen::settled(QGraphicsItem* a_item)
{
    // The first call is false, and so is any after a move; true needs over 200 ms at one place.
    // One record serves all items, so asking about two in turn at different places restarts the
    // wait each time.
    return m_stillness.settled(a_item->sceneBoundingRect());
}

QGraphicsTextItem* label(QGraphicsItem* a_parent, QString const& a_text)
{
    // Goes depth first: a child's whole subtree is searched before its next sibling. The parent
    // itself is not tested.
    for (QGraphicsItem* const child : a_parent->childItems()) {
        if (auto* const text = dynamic_cast<QGraphicsTextItem*>(child); text && text->toPlainText() == a_text)
            return text;
        if (QGraphicsTextItem* const inner = label(child, a_text))
            return inner;
    }
    return nullptr;
}

bool zoomed(CProtocolItem* a_button, bool a_open)
{
    auto const* const zoom = a_button->findChild<QTimeLine*>(QStringLiteral("zoom"));
    // The value alone would not do: an opening zoom that has just started still reads 0.0, as if
    // shut.
    return zoom && zoom->state() == QTimeLine::NotRunning && zoom->currentValue() == (a_open ? 1.0 : 0.0);
}
