#include "model.h"

#include "graphicsitems/contactlistgraphicsitem.h"
#include "graphicsitems/zylcontactgraphicsitem.h"
#include "items/contactitem.h"
#include "items/groupitem.h"
#include "items/item.h"
#include "items/separatoritem.h"
#include "items/zylcontactitem.h"
#include "kernellists.h"

#include <weftline/application/first_show.h>
#include <weftline/application/heap_return.h>
#include <weftline/application/time_seam.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/application/izylapplication.h>
#include <zyl/kernel/icontact.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScopedValueRollback>
#include <QTimeLine>
#include <QTimerEvent>

#include <limits>
#include <utility>

// The layout half of the model: one column of top-level items, each over a
// grid of its visible Zyl contacts, moved on one time line; the deferred
// requests share one timer.

namespace NContactList {

namespace {
constexpr std::chrono::milliseconds kLayoutDeferredDelay { 200 };
constexpr int kLayoutHeaderHeight = 18;
constexpr int kLayoutCellGap = 3;
constexpr int kLayoutBriefMinWidth = 103;
constexpr int kLayoutFullMinWidth = 153;
constexpr int kLayoutWidthWithoutView = 220;
constexpr int kLayoutFixedColumnsMargin = 6;
constexpr int kLayoutFullJumpCount = 46;
constexpr int kLayoutBriefJumpAbove = 150;
constexpr int kLayoutScrollMarginY = 50;

QGraphicsView* layoutView(QGraphicsScene* a_scene)
{
    QList<QGraphicsView*> const views = a_scene->views();
    return views.isEmpty() ? nullptr : views.first();
}

} // namespace

void CModel::restartDeferredTimer()
{
    if (m_deferredPassDepth > 0 || m_deferredTimerHeld || m_groupsInOpeningPass > 0)
        return;
    if (m_deferredTimerId != -1)
        killTimer(m_deferredTimerId);
    // The list's first layout goes with the next turn, behind the
    // registrations of this one: the user waits for it. The delay only
    // folds the bursts of changes that follow.
    std::chrono::milliseconds const delay = m_listLaidOut ? kLayoutDeferredDelay : std::chrono::milliseconds(0);
    m_deferredTimerId = startTimer(int(timeSeam::scaled(delay).count()));
}

void CModel::deferredRefresh()
{
    ++m_frameCalls.deferredRefresh;
    if (m_deferredPassDepth > 0)
        return;
    m_needsFilter = true;
    m_needsSort = true;
    restartDeferredTimer();
}

void CModel::deferredArrange()
{
    restartDeferredTimer();
}

void CModel::deferredEnsureVisible(Ptr<ISmartObject> const& a_object)
{
    m_pendingObject = a_object;
    restartDeferredTimer();
}

void CModel::timerEvent(QTimerEvent* a_event)
{
    if (m_filterPass.timerId != -1 && a_event->timerId() == m_filterPass.timerId) {
        runFilterSlice();
        return;
    }
    if (m_deferredPass.timerId != -1 && a_event->timerId() == m_deferredPass.timerId) {
        runDeferredSlice();
        return;
    }
    if (m_deferredTimerId == -1 || a_event->timerId() != m_deferredTimerId) {
        QObject::timerEvent(a_event);
        return;
    }
    startDeferredPass();
}

QVariant CModel::layoutSetting(QString const& a_key) const
{
    Ptr<IZylApplication> const& application = this->application();
    Ptr<ISettingsPlugin> const settings = application ? application->settings() : Ptr<ISettingsPlugin>();
    return settings ? settings->setting(a_key, NSettings::NContactList::groupName) : QVariant();
}

int CModel::sceneWidth() const
{
    QGraphicsView* const view = layoutView(m_scene);
    if (!view)
        return kLayoutWidthWithoutView;
    // The viewport leaves out a shown scroll bar already.
    return view->viewport()->width();
}

int CModel::itemsWidth()
{
    bool const automatic = layoutSetting(NSettings::NContactList::autoColumnCount).toBool();
    bool const brief = layoutSetting(NSettings::NContactList::view).toBool();
    int const width = sceneWidth();
    if (automatic) {
        double const ratio = double(width) / (brief ? kLayoutBriefMinWidth : kLayoutFullMinWidth);
        m_columnsCount = ratio >= 1.0 ? int(ratio) : 1;
        // The gaps between the columns come out of the width: the last
        // column of a wide window ran past its edge by them.
        m_cachedItemWidth = (width - (m_columnsCount - 1) * kLayoutCellGap) / m_columnsCount;
    } else {
        m_columnsCount = qMax(1, layoutSetting(NSettings::NContactList::columnCount).toInt());
        m_cachedItemWidth = width / m_columnsCount - kLayoutFixedColumnsMargin;
    }
    return m_cachedItemWidth - kLayoutCellGap;
}

void CModel::arrange()
{
    finishArrange(placeItems());
}

CModel::Placement CModel::placeItems()
{
    beginPlacement();
    int all = std::numeric_limits<int>::max();
    placeSlice(all);
    return endPlacement();
}

void CModel::beginPlacement()
{
    ++m_frameCalls.arrange;
    LOG_TRACE << L"Запуск пересчета координат объектов сцены";
    // This layout makes a waiting one needless, not the filter, the sort or
    // the places by key that the waiting pass was asked for: at a sign-on
    // the rows stood in the order they came in until the next change.
    if (m_deferredTimerId != -1 && !m_needsFilter && !m_needsSort && m_keyChanged.isEmpty()) {
        killTimer(m_deferredTimerId);
        m_deferredTimerId = -1;
    }
    itemsWidth();
    m_arrangeWindow = isSceneWindowed() ? sceneWindow(layoutView(m_scene)) : QRectF();
    m_place = PlaceWalk();
    m_place.position.setY(m_topRoom);
    m_place.width = sceneWidth();
    m_place.placedList = 1 - m_placedLast;
    m_placed[m_place.placedList].entries.clear();
    m_placed[m_place.placedList].tallest = 0;
}

bool CModel::placeSlice(int& a_budget)
{
    ++m_frameCalls.placeSlices;
    // Indices, not items: the tree may change between two slices.
    QList<CItem*> const& top = m_root->children();
    while (a_budget > 0 && m_place.topLevel < top.size()) {
        CItem* const item = top.at(m_place.topLevel);
        if (m_place.entry < 0) {
            --a_budget;
            if (placeTopLevel(item))
                m_place.entry = 0;
            else
                ++m_place.topLevel;
            continue;
        }
        QList<CItem*> const& children = item->children();
        int const end = m_place.entry + qMin(int(children.size()) - m_place.entry, a_budget);
        a_budget -= end - m_place.entry;
        for (; m_place.entry < end; ++m_place.entry)
            placeEntry(children.at(m_place.entry));
        if (m_place.entry < children.size())
            continue;
        m_place.position = QPointF(0, m_place.position.y() + m_place.rowHeight);
        m_place.entry = -1;
        ++m_place.topLevel;
    }
    return m_place.topLevel >= top.size();
}

CModel::Placement CModel::endPlacement()
{
    // A direct layout may have ended the walk of a keystroke's already.
    if (!std::exchange(m_place.ended, true))
        m_placedLast = m_place.placedList;
    m_totalHeight = m_place.position.y();
    showNoHitsLine(!m_nameFilter.isEmpty() && m_place.topLevelsWithHits == 0);
    int const shown = m_place.shownChildren;
    bool const jump = m_viewType == FullView ? shown >= kLayoutFullJumpCount : shown > kLayoutBriefJumpAbove;
    return { jump, m_place.appeared };
}

bool CModel::placeTopLevel(CItem* a_item)
{
    if (!qobject_cast<CGroupItem*>(a_item) && !qobject_cast<CSeparatorItem*>(a_item))
        return false;
    // Counted once: the group's visibility and the jump both need it. While
    // a filter is set, a closed group keeps the filter pass's count: the
    // pass opened every group holding hits.
    bool const filtering = !m_nameFilter.isEmpty();
    int visibleChildren = 0;
    if (a_item->isExpanded() || (!m_emptyGroupsVisible && !filtering))
        visibleChildren = a_item->visibleChildrenCount();
    else if (filtering)
        visibleChildren = a_item->hasFilterHits() ? 1 : 0;
    if (filtering && a_item->isExpanded())
        a_item->setFilterHits(visibleChildren > 0);
    if (!isGroupShown(a_item, visibleChildren)) {
        a_item->setVisible(false);
        return false;
    }
    if (visibleChildren > 0)
        ++m_place.topLevelsWithHits;
    if (!a_item->isVisible())
        m_place.appeared = true;
    a_item->setVisible(true);
    a_item->graphicsItem()->setZValue(m_place.z);
    a_item->setMoveTo(m_place.position);
    a_item->graphicsItem()->setBoundingRect(QRectF(0, 0, m_place.width, kLayoutHeaderHeight));
    m_place.position.ry() += kLayoutHeaderHeight;
    m_place.entryZ = ++m_place.z;
    if (!a_item->isExpanded())
        return false;
    m_place.shownChildren += visibleChildren;
    m_place.rowHeight = 0;
    m_place.cell = 0;
    return true;
}

void CModel::placeEntry(CItem* a_item)
{
    auto* const zylContactItem = a_item->asZylContactItem();
    if (!zylContactItem || !a_item->isVisible())
        return;
    if (m_place.cell % m_columnsCount == 0) {
        m_place.position.ry() += m_place.rowHeight;
        m_place.position.rx() = 0;
        m_place.rowHeight = 0;
    }
    qreal const top = m_place.position.y();
    m_place.position = arrangeZylContact(zylContactItem, m_place.position);
    int const height = zylContactItem->entryHeight();
    m_place.rowHeight = qMax<qreal>(m_place.rowHeight, height);
    zylContactItem->setStackOrder(m_place.entryZ++);
    ++m_place.cell;
    // An entry the walk meets twice, the tree having changed between two
    // slices, keeps its last place only.
    if (PlacedEntry* const earlier = placedEntry(m_place.placedList, zylContactItem))
        earlier->entry = nullptr;
    PlacedEntries& placed = m_placed[m_place.placedList];
    zylContactItem->setPlacedAt(m_place.placedList, int(placed.entries.size()));
    placed.entries.push_back({ zylContactItem, top });
    placed.tallest = qMax<qreal>(placed.tallest, height);
}

CModel::PlacedEntry* CModel::placedEntry(int a_list, CZylContactItem* a_entry)
{
    std::vector<PlacedEntry>& entries = m_placed[a_list].entries;
    int const at = a_entry->placedAt(a_list);
    return at >= 0 && at < int(entries.size()) && entries[at].entry == a_entry ? &entries[at] : nullptr;
}

void CModel::finishArrange(Placement a_placement)
{
    if (hasPendingMoves()) {
        startArrangeTimeLine();
        if (a_placement.jump)
            m_timeLine->setCurrentTime(m_timeLine->duration());
    } else if (m_timeLine->state() != QTimeLine::Running) {
        animationFinished();
    }
    // A time line at rest has ended here, and its end has brought the
    // scene's window in line already: a second walk over thousands of
    // entries would find nothing to do.
    if (m_timeLine->state() == QTimeLine::Running)
        syncSceneWindow();
    if (a_placement.appeared)
        deferredRefresh();
}

bool CModel::hasPendingMoves() const
{
    for (CItem* const item : m_animatedItems) {
        CContactListGraphicsItem* const graphics = item->graphicsItem();
        if (graphics && graphics->hasPendingMove())
            return true;
    }
    return false;
}

void CModel::startArrangeTimeLine()
{
    if (m_timeLine->state() == QTimeLine::Running) {
        LOG_INFO << L"Состояние анимации контакт листа = " << int(m_timeLine->state());
        LOG_INFO << L"Текущее время анимации =" << m_timeLine->currentTime();
        if (m_timeLine->currentTime() != 0)
            return;
        m_timeLine->stop();
    }
    LOG_INFO << L"Запуск анимации контакт листа ";
    m_timeLine->start();
}

QPointF CModel::arrangeZylContact(CZylContactItem* a_item, QPointF const& a_position)
{
    QPointF const next(a_position.x() + m_cachedItemWidth + kLayoutCellGap, a_position.y());
    // An entry standing by whose cell the view does not reach only takes
    // its place; one the view reaches makes its item to glide there.
    if (a_item->isStandingBy()) {
        if (!m_arrangeWindow.isNull() && !m_arrangeWindow.intersects(entryCell(a_item, a_position))) {
            a_item->placeStandingBy(a_position);
            return next;
        }
        a_item->makeGraphicsItem();
    }
    CZylContactGraphicsItem* const graphics = a_item->zylContactGraphicsItem();
    // An entry that stays parked only takes its place: it is sized for the
    // cell when it enters the scene.
    if (staysParked(graphics, a_position))
        graphics->setPos(a_position);
    else {
        graphics->arrange(m_cachedItemWidth);
        a_item->setMoveTo(a_position);
    }
    return next;
}

void CModel::setTopRoom(qreal a_height)
{
    if (qFuzzyCompare(a_height + 1, m_topRoom + 1))
        return;
    m_topRoom = a_height;
    // With the next pass: at 100,000 entries a layout of its own at each
    // sign-on would take frames, and a pass already waiting keeps its time.
    // One under way may have placed the list already.
    if (m_deferredTimerId == -1)
        deferredArrange();
}

void CModel::correctSceneRect()
{
    QGraphicsView* const view = layoutView(m_scene);
    if (!view)
        return;
    // No wider than the viewport: the list never scrolls sideways.
    view->setSceneRect(0, 0, sceneWidth(), qMax<qreal>(view->viewport()->height(), m_totalHeight));
}

void CModel::noteAnimated(CItem* a_item)
{
    m_animatedItems.insert(a_item);
}

void CModel::animationFinished()
{
    // Only the entries that moved or appeared since the last end
    // carry steps or a shown plate.
    QSet<CItem*> const animated = std::exchange(m_animatedItems, {});
    for (CItem* const item : animated)
        item->clearAnimation();
    // The entries that glided out of sight leave the scene.
    syncSceneWindow();
    if (m_pendingObject)
        ensureVisible(m_pendingObject);
    correctSceneRect();
    // The list's build and its first layout that moved entries freed much
    // heap, after the load's own return: about 1.2 MB at 1,000 contacts.
    if (!animated.isEmpty() && !std::exchange(m_firstLayoutEnded, true))
        heapReturn::whenIdle();
    // No pass waits: the list is at rest, as it will be painted.
    if (!isDeferredPassPending())
        firstShow::shown();
    LOG_DEBUG << L"Завершение анимации контакт листа";
}

CItem* CModel::ensureVisibleTarget(Ptr<ISmartObject> const& a_object)
{
    if (Ptr<IZylContactGroup> const group = dyn_cast<IZylContactGroup>(a_object)) {
        registerGroup(group);
        return isRegistered(group) ? item(group) : nullptr;
    }
    if (Ptr<IZylContact> const zylContact = dyn_cast<IZylContact>(a_object))
        return ensureZylContactShown(zylContact);
    Ptr<IContact> const contact = dyn_cast<IContact>(a_object);
    Ptr<IZylContact> const owner = contact ? contact->zylContact() : Ptr<IZylContact>();
    CItem* const ownerItem = owner ? ensureZylContactShown(owner) : nullptr;
    if (!ownerItem)
        return nullptr;
    registerContact(contact, ownerItem);
    return isRegistered(contact, ownerItem) ? item(contact) : nullptr;
}

CItem* CModel::ensureZylContactShown(Ptr<IZylContact> const& a_zylContact)
{
    CItem* parent = nullptr;
    if (isGroupsVisible()) {
        QList<Ptr<IZylContactGroup>> const groups = kernelList(a_zylContact->groups());
        if (groups.isEmpty())
            return nullptr;
        registerGroup(groups.first());
        parent = topLevelItem(groups.first());
    } else {
        parent = findSuitableSeparator(a_zylContact, {});
    }
    if (!parent)
        return nullptr;
    registerZylContact(a_zylContact, parent);
    if (!isRegistered(a_zylContact, parent))
        return nullptr;
    CItem* target = nullptr;
    for (CItem* const candidate : items(a_zylContact)) {
        if (candidate->parent() == parent)
            target = candidate;
    }
    setExpanded(parent, true);
    setExpanded(target, true);
    return target;
}

void CModel::ensureVisible(SmartObjectPtr a_object)
{
    CItem* const target = ensureVisibleTarget(a_object);
    if (!target || (!target->graphicsItem() && !target->asZylContactItem()))
        return;
    m_pendingObject = nullptr;
    arrange();
    unpark(target);
    CContactListGraphicsItem* const graphics = target->graphicsItem();
    if (!graphics)
        return;
    m_scene->clearSelection();
    graphics->setSelected(true);
    graphics->ensureVisible(QRectF(), 0, kLayoutScrollMarginY);
    if (qobject_cast<CGroupItem*>(target))
        graphics->startEditCaption();
}

void CModel::setViewType(EViewType a_viewType)
{
    if (a_viewType == m_viewType)
        return;
    m_viewType = a_viewType;
    for (CItem* const top : m_root->children()) {
        for (CItem* const child : top->children()) {
            if (auto* const zylContactItem = qobject_cast<CZylContactItem*>(child))
                zylContactItem->setViewType(a_viewType);
        }
    }
    deferredArrange();
}

void CModel::onTopLevelExpandedByUser(CItem* a_item, bool a_value)
{
    setExpanded(a_item, a_value);
    Placement const placement = placeItems();
    CContactListGraphicsItem* const graphics = a_item->graphicsItem();
    QPointF const origin(graphics->x(), graphics->y() + graphics->boundingRect().height());
    QList<CItem*> const& children = a_item->children();
    // Opening, the entries below glide down and the group's own appear in
    // their places at the end; closing, they slide in under the header.
    if (!a_value && !children.isEmpty())
        children.first()->setScaleToMin();
    for (CItem* const child : children) {
        if (a_value)
            child->setShowAtEnd();
        else
            child->setMoveFrom(origin);
    }
    finishArrange(placement);
}

void CModel::connectSignalsForScene()
{
    ZYL_ASSERT(connect(
        m_scene, &QGraphicsScene::selectionChanged, this, &CModel::onSceneSelectionChanged, Qt::DirectConnection));
}

void CModel::onSceneSelectionChanged()
{
    if (m_windowing)
        return;
    m_selection.clear();
    bool keyRowSelected = false;
    CItem* firstSelected = nullptr;
    for (QGraphicsItem* const selected : m_scene->selectedItems()) {
        auto* const graphics = dynamic_cast<CContactListGraphicsItem*>(selected);
        if (!graphics || !graphics->item())
            continue;
        m_selection.append(graphics->item()->link());
        keyRowSelected = keyRowSelected || graphics->item() == m_keyRow;
        if (!firstSelected)
            firstSelected = graphics->item();
    }
    // The keys go on from the entry the user chose, which for a contact in
    // two groups is not always its first.
    if (!keyRowSelected)
        m_keyRow = firstSelected;
}

bool CModel::showsSelection(CItem* a_row) const
{
    Ptr<ISmartObject> const link = a_row->link();
    return m_selection.contains(link) && (!m_keyRow || m_keyRow == a_row || m_keyRow->link() != link);
}

void CModel::chooseClickedRow(CItem* a_row)
{
    // An entry already marked selected, as one brought back into view may
    // be, changes nothing in the scene when clicked.
    CContactListGraphicsItem* const graphics = a_row->graphicsItem();
    if (!graphics || !graphics->isSelected())
        return;
    onSceneSelectionChanged();
    m_keyRow = a_row;
}

void CModel::keepChosenOnEntryLeft(Ptr<ISmartObject> const& a_object)
{
    // A contact that left the list altogether has no entry to stay on.
    CItem* const left = m_registry.first(a_object);
    if (!left)
        return;
    if (!m_selection.contains(a_object))
        m_selection.append(a_object);
    if (!m_keyRow || m_keyRow->isRetired())
        m_keyRow = left;
    CContactListGraphicsItem* const graphics = left->graphicsItem();
    if (graphics && graphics->scene()) {
        // The rest of the selection stays as the scene does not hold it.
        QScopedValueRollback<bool> const windowing(m_windowing, true);
        graphics->setSelected(true);
    }
}

void CModel::actualizeSelection()
{
    m_registry.forEachObject([this](Ptr<ISmartObject> const& a_object, CItem* a_first) {
        if (a_first->graphicsItem())
            a_first->graphicsItem()->setSelected(m_selection.contains(a_object));
    });
}

void CModel::deselect(Ptr<ISmartObject> const& a_object)
{
    if (a_object)
        m_selection.removeAll(a_object);
}

} // namespace NContactList
