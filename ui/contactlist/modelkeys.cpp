#include "model.h"

#include "graphicsitems/contactlistgraphicsitem.h"
#include "items/groupitem.h"
#include "items/item.h"
#include "items/separatoritem.h"
#include "items/zylcontactitem.h"

#include <QGraphicsItemAnimation>
#include <QGraphicsScene>
#include <QGraphicsView>

// The keys of the list, as in every list of the desktop: the selection
// walks the shown headers and entries, and the view follows it.

namespace NContactList {

namespace {
constexpr int kKeyScrollMarginY = 50;

bool isHeader(CItem const* a_item)
{
    return qobject_cast<CGroupItem const*>(a_item) || qobject_cast<CSeparatorItem const*>(a_item);
}

// Where the row stands once the running move has ended.
QRectF rowRect(CItem* a_row)
{
    if (CZylContactItem* const entry = a_row->asZylContactItem(); entry && entry->isStandingBy())
        return QRectF(entry->entryPos(), QSizeF(1, entry->entryHeight()));
    CContactListGraphicsItem* const graphics = a_row->graphicsItem();
    QPointF const at = graphics->hasPendingMove() ? graphics->moveAnimation()->posAt(1.0) : graphics->pos();
    return graphics->boundingRect().translated(at);
}

// The row whole, with the keys' margin where the view has room for it; of a
// row taller than the view, its top, where its name is, as a list view
// shows it.
void showRow(QGraphicsView* a_view, QRectF a_row)
{
    qreal const sight = a_view->viewport()->height();
    int const margin = int(qBound<qreal>(0, (sight - a_row.height()) / 2, kKeyScrollMarginY));
    a_row.setHeight(qMin(a_row.height(), sight));
    a_view->ensureVisible(a_row, 0, margin);
}
} // namespace

QList<CItem*> CModel::shownRows() const
{
    QList<CItem*> rows;
    for (CItem* const top : m_root->children()) {
        if (!isHeader(top) || !top->isVisible())
            continue;
        rows.append(top);
        if (!top->isExpanded())
            continue;
        for (CItem* const entry : top->children()) {
            if (entry->asZylContactItem() && entry->isVisible())
                rows.append(entry);
        }
    }
    return rows;
}

int CModel::pageTarget(QList<CItem*> const& a_rows, int a_from, int a_step) const
{
    // A page is the rows that fill one view from the selected row, whatever
    // their heights: the last row that still lies wholly within a view's
    // height, and at least the next one.
    QGraphicsView* const view = sceneView();
    if (!view)
        return a_from + a_step;
    qreal const sight = view->viewport()->height();
    QRectF const from = rowRect(a_rows.at(a_from));
    int target = a_from + a_step;
    for (int at = target; at >= 0 && at < a_rows.size(); at += a_step) {
        QRectF const row = rowRect(a_rows.at(at));
        qreal const span = a_step > 0 ? row.bottom() - from.top() : from.bottom() - row.top();
        if (span > sight)
            break;
        target = at;
    }
    return target;
}

CItem* CModel::selectedRow(QList<CItem*> const& a_rows) const
{
    // A contact in two groups has two entries: the one chosen last, by a
    // click or the keys, when it is still selected.
    if (m_keyRow && m_selection.contains(m_keyRow->link()) && a_rows.contains(m_keyRow.data()))
        return m_keyRow;
    for (CItem* const row : a_rows) {
        if (m_selection.contains(row->link()))
            return row;
    }
    return nullptr;
}

void CModel::selectRow(CItem* a_row)
{
    m_keyRow = a_row;
    unpark(a_row);
    m_scene->clearSelection();
    if (CContactListGraphicsItem* const graphics = a_row->graphicsItem())
        graphics->setSelected(true);
    QGraphicsView* const view = sceneView();
    if (view)
        showRow(view, rowRect(a_row));
}

bool CModel::handleKey(int a_key)
{
    QList<CItem*> const rows = shownRows();
    CItem* const current = selectedRow(rows);
    int const at = current ? int(rows.indexOf(current)) : -1;
    if (a_key == Qt::Key_Return || a_key == Qt::Key_Enter) {
        if (!current)
            return false;
        if (isHeader(current))
            onTopLevelExpandedByUser(current, !current->isExpanded());
        else
            onItemDoubleClickedByUser(current);
        return true;
    }
    if (rows.isEmpty())
        return a_key == Qt::Key_Up || a_key == Qt::Key_Down || a_key == Qt::Key_PageUp || a_key == Qt::Key_PageDown
            || a_key == Qt::Key_Home || a_key == Qt::Key_End;
    int const last = int(rows.size()) - 1;
    int target = at;
    switch (a_key) {
    case Qt::Key_Up:
        target = at < 0 ? 0 : at - 1;
        break;
    case Qt::Key_Down:
        target = at + 1;
        break;
    case Qt::Key_PageUp:
        target = at < 0 ? 0 : pageTarget(rows, at, -1);
        break;
    case Qt::Key_PageDown:
        target = at < 0 ? 0 : pageTarget(rows, at, +1);
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = last;
        break;
    default:
        return false;
    }
    selectRow(rows.at(qBound(0, target, last)));
    return true;
}

} // namespace NContactList
