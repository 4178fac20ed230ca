#include "model.h"

#include "graphicsitems/contactlistgraphicsitem.h"
#include "graphicsitems/zylcontactgraphicsitem.h"
#include "items/item.h"
#include "items/zylcontactitem.h"

#include <weftline/reference/asserter.h>

#include <QGraphicsItemAnimation>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>

// The scene's window: of thousands of Zyl contacts, the scene holds the
// entries that the view shows or will show after a scroll of a page; the
// tree keeps every item, and a parked entry keeps its place and state.

namespace NContactList {

namespace {
// How far beyond the view's sight, in view heights, entries stay in the
// scene.
constexpr qreal kWindowMarginViews = 1.0;

} // namespace

QGraphicsView* CModel::sceneView() const
{
    QList<QGraphicsView*> const views = m_scene->views();
    return views.isEmpty() ? nullptr : views.first();
}

bool CModel::isSceneWindowed() const
{
    return sceneView() != nullptr;
}

QRectF CModel::sceneWindow(QGraphicsView const* a_view) const
{
    QRectF const shown = a_view->mapToScene(a_view->viewport()->rect()).boundingRect();
    qreal const margin = shown.height() * kWindowMarginViews;
    return shown.adjusted(0, -margin, 0, margin);
}

bool CModel::isInSceneWindow(CContactListGraphicsItem* a_graphics, QRectF const& a_window) const
{
    // The entry being renamed keeps its editor's focus.
    if (a_graphics->captionEditItem())
        return true;
    if (!a_graphics->isVisible())
        return false;
    QRectF const rect = a_graphics->boundingRect();
    if (a_window.intersects(rect.translated(a_graphics->pos())))
        return true;
    // An entry gliding into the view is there for the whole move; a move
    // that has ended left its steps cleared.
    return a_graphics->hasPendingMove()
        && a_window.intersects(rect.translated(a_graphics->moveAnimation()->posAt(1.0)));
}

QRectF CModel::entryCell(CZylContactItem* a_item, QPointF const& a_position) const
{
    // Before the first layout the cells have no width yet.
    return QRectF(a_position, QSizeF(qMax(1, m_cachedItemWidth), a_item->entryHeight()));
}

bool CModel::staysParked(CZylContactGraphicsItem* a_graphics, QPointF const& a_target) const
{
    if (!a_graphics->isParked() || a_graphics->hasMoveAnimation() || m_arrangeWindow.isNull())
        return false;
    QRectF const cell(a_target, QSizeF(m_cachedItemWidth, a_graphics->totalHeight()));
    return !m_arrangeWindow.intersects(cell);
}

void CModel::syncSceneWindow()
{
    // The view may scroll while the tree goes.
    if (!m_root)
        return;
    QGraphicsView* const view = sceneView();
    watchScrolling(view);
    QRectF const window = view ? sceneWindow(view) : QRectF();
    // Taken first: the entries that make their items below are in the
    // window already.
    QList<CZylContactItem*> const withGraphics = m_withGraphics.values();
    // The placed entries standing by whose cells the window meets make
    // their items; without a view every shown one does.
    std::vector<PlacedEntry> const& placed = m_placed[m_placedLast].entries;
    auto first = placed.cbegin();
    auto last = placed.cend();
    if (view) {
        auto const above = [](PlacedEntry const& a_placed, qreal a_y) { return a_placed.top < a_y; };
        first = std::lower_bound(first, last, window.top() - m_placed[m_placedLast].tallest, above);
        last = std::lower_bound(first, last, window.bottom(), above);
    }
    for (; first != last; ++first) {
        ++m_frameCalls.windowLooks;
        CZylContactItem* const entry = first->entry;
        if (!entry || !entry->isStandingBy() || !entry->isVisible()
            || (view && !window.intersects(entryCell(entry, entry->entryPos()))))
            continue;
        entry->makeGraphicsItem();
        // Without a view the item is made in the scene.
        if (entry->graphicsItem()->isParked())
            unparkGraphics(entry->graphicsItem());
    }
    // The entries with items enter the scene or leave it.
    for (CZylContactItem* const entry : withGraphics) {
        ++m_frameCalls.windowLooks;
        CContactListGraphicsItem* const graphics = entry->graphicsItem();
        if (!graphics) {
            m_withGraphics.remove(entry);
            continue;
        }
        if (!view) {
            if (graphics->isParked() && graphics->isVisible())
                unparkGraphics(graphics);
            continue;
        }
        bool const wanted = isInSceneWindow(graphics, window);
        if (wanted && graphics->isParked())
            unparkGraphics(graphics);
        else if (!wanted && graphics->scene())
            park(graphics);
        else if (!wanted)
            entry->standByIfIdle();
        if (!entry->graphicsItem())
            m_withGraphics.remove(entry);
    }
}

void CModel::noteGraphicsMade(CZylContactItem* a_entry)
{
    m_withGraphics.insert(a_entry);
}

void CModel::forgetEntry(CZylContactItem* a_entry)
{
    m_withGraphics.remove(a_entry);
    for (int list = 0; list < 2; ++list) {
        if (PlacedEntry* const placed = placedEntry(list, a_entry))
            placed->entry = nullptr;
    }
}

void CModel::unpark(CItem* a_item)
{
    CItem* entry = a_item;
    while (entry && !qobject_cast<CZylContactItem*>(entry))
        entry = entry->parent();
    if (entry)
        entry->asZylContactItem()->makeGraphicsItem();
    if (entry && entry->graphicsItem() && entry->graphicsItem()->isParked())
        unparkGraphics(entry->graphicsItem());
}

void CModel::unparkGraphics(CContactListGraphicsItem* a_graphics)
{
    QScopedValueRollback<bool> const windowing(m_windowing, true);
    a_graphics->setParked(false);
    m_scene->addItem(a_graphics);
    a_graphics->setSelected(showsSelection(a_graphics->item()));
    if (auto* const zylContactItem = a_graphics->item()->asZylContactItem()) {
        zylContactItem->zylContactGraphicsItem()->makeSceneItems();
        zylContactItem->showPictures();
        // The layout left its size for now.
        if (m_cachedItemWidth > 0)
            zylContactItem->zylContactGraphicsItem()->arrange(m_cachedItemWidth);
    }
}

void CModel::park(CContactListGraphicsItem* a_graphics)
{
    QScopedValueRollback<bool> const windowing(m_windowing, true);
    m_scene->removeItem(a_graphics);
    a_graphics->setParked(true);
    if (CZylContactItem* const entry = a_graphics->item()->asZylContactItem())
        entry->standByIfIdle();
}

void CModel::watchScrolling(QGraphicsView* a_view)
{
    QScrollBar* const bar = a_view ? a_view->verticalScrollBar() : nullptr;
    if (bar == m_watchedBar)
        return;
    disconnect(m_scrolling);
    m_watchedBar = bar;
    if (bar)
        m_scrolling = connect(bar, &QScrollBar::valueChanged, this, &CModel::syncSceneWindow);
}

} // namespace NContactList
