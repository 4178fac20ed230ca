#include "model.h"

#include "comparators.h"
#include "items/item.h"
#include "items/zylcontactitem.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScopedValueRollback>

#include <limits>
#include <utility>

// The deferred pass: the filter over the kernel's groups, the sort of each
// top-level item's entries and the layout. The timer runs it in slices of a
// fixed amount of work, one per turn of the event loop; at 100,000 entries
// the whole pass held the window for most of a second. From the first
// slice that leaves work for the next turn to the layout's end the views
// keep their last frame, so no frame shows the list half filtered, half
// sorted or half placed, and the scene's window keeps the last layout's
// places meanwhile.

namespace NContactList {

void CModel::runDeferredPass()
{
    if (m_deferredTimerId != -1) {
        killTimer(m_deferredTimerId);
        m_deferredTimerId = -1;
    }
    // A keystroke's filter pass ends here at once; this pass lays out.
    while (m_filterPass.active && !filterSlice(std::numeric_limits<int>::max())) { }
    applyFilterChanges(std::numeric_limits<int>::max());
    stopFilterPass();
    if (!m_deferredPass.active)
        beginDeferredPass();
    for (;;) {
        int work = std::numeric_limits<int>::max();
        if (deferredSlice(work))
            return;
    }
}

void CModel::startDeferredPass()
{
    killTimer(m_deferredTimerId);
    m_deferredTimerId = -1;
    // A keystroke's pass or the last deferred one holds the layout: this
    // one waits for its end.
    if (m_filterPass.active || m_deferredPass.active) {
        restartDeferredTimer();
        return;
    }
    beginDeferredPass();
    runDeferredSlice();
}

void CModel::runDeferredSlice()
{
    if (!m_deferredPass.active)
        return;
    ++m_frameCalls.deferredSlices;
    int work = kDeferredSliceWork;
    bool const ended = deferredSlice(work);
    m_frameCalls.largestDeferredSlice = qMax(m_frameCalls.largestDeferredSlice, kDeferredSliceWork - work);
    if (ended)
        return;
    if (m_deferredPass.timerId == -1)
        m_deferredPass.timerId = startTimer(0);
    if (m_deferredPass.frozenViewports.isEmpty())
        freezeViews(m_deferredPass.frozenViewports);
}

void CModel::deferredPlaceByKey(Ptr<IZylContact> const& a_zylContact)
{
    // A pass under way orders its entries with the others.
    if (m_deferredPassDepth > 0)
        return;
    if (m_needsSort || m_keyChanged.size() >= kPlacedByKeyAtMost) {
        m_keyChanged.clear();
        deferredRefresh();
        return;
    }
    if (!m_keyChanged.contains(a_zylContact)) {
        ++m_frameCalls.keyChanges;
        m_keyChanged.append(a_zylContact);
    }
    deferredArrange();
}

void CModel::beginDeferredPass()
{
    m_deferredPass.active = true;
    m_deferredPass.filterAsked = m_deferredPass.filter = std::exchange(m_needsFilter, false);
    m_deferredPass.sortAsked = m_deferredPass.sort = std::exchange(m_needsSort, false);
    for (Ptr<IZylContact> const& zylContact : std::exchange(m_keyChanged, {})) {
        if (!m_deferredPass.sort)
            placeByKey(zylContact);
    }
    if (m_deferredPass.filter) {
        m_deferredPass.groups = userGroups();
        m_deferredPass.groups << m_account->incomGroup() << m_account->nullGroup();
    }
}

bool CModel::deferredSlice(int& a_work)
{
    DeferredPass& pass = m_deferredPass;
    // Each entry's visibility is asked once a turn: between two turns the
    // kernel's objects may change.
    QScopedValueRollback<quint64> const number(m_visibilityPass, ++m_passesRun);
    {
        // What filtering and sorting ask for on the way is this pass.
        QScopedValueRollback<int> const depth(m_deferredPassDepth, m_deferredPassDepth + 1);
        if (pass.filter && filterGroupsSlice(a_work))
            pass.filter = false;
        if (!pass.filter && pass.sort && sortEntriesSlice(a_work))
            pass.sort = false;
    }
    bool const placed = !pass.filter && !pass.sort && placeEntriesSlice(a_work);
    if (!placed)
        return false;
    bool const again = pass.again;
    stopDeferredPass();
    finishArrange(endPlacement());
    // Laid out with entries in it, beyond its top-level items.
    m_listLaidOut = m_listLaidOut || m_registry.objectCount() > int(m_root->children().size());
    if (again)
        restartDeferredTimer();
    return true;
}

void CModel::stopDeferredPass()
{
    if (m_deferredPass.timerId != -1)
        killTimer(m_deferredPass.timerId);
    thawViews(m_deferredPass.frozenViewports);
    m_deferredPass = DeferredPass();
}

bool CModel::filterGroupsSlice(int& a_work)
{
    DeferredPass& pass = m_deferredPass;
    while (a_work >= kDeferredFilterCost) {
        if (pass.members && pass.members->isValid()) {
            refreshZylContactStatus(pass.members->value());
            pass.members->next();
            a_work -= kDeferredFilterCost;
            continue;
        }
        if (pass.group >= pass.groups.size()) {
            pass.members = nullptr;
            return true;
        }
        // Straight from the kernel's iterator: a copy of each group's list
        // would be one more allocation per contact.
        Ptr<IZylContactGroup> const group = pass.groups.at(pass.group++);
        pass.members = group ? group->zylContactsIterator() : nullptr;
    }
    return false;
}

bool CModel::sortEntriesSlice(int& a_work)
{
    DeferredPass& pass = m_deferredPass;
    if (!std::exchange(pass.topLevelsSorted, true))
        sortTopLevels();
    QList<CItem*> const& top = m_root->children();
    while (a_work >= kDeferredKeyCost && pass.topLevel < top.size()) {
        CItem* const item = top.at(pass.topLevel);
        // The top-level items may have changed since the last turn: the one
        // under way goes on where it is now, or its keys are dropped.
        if (pass.keyedTop && pass.keyedTop != item) {
            int const now = top.indexOf(pass.keyedTop);
            pass.keyedTop = nullptr;
            if (now != -1) {
                pass.topLevel = now;
                pass.keyedTop = top.at(now);
            } else {
                pass.keyed.clear();
            }
            continue;
        }
        pass.keyedTop = item;
        QList<CItem*> const& children = item->children();
        int const from = int(pass.keyed.size());
        int const end = qMin(int(children.size()), from + a_work / kDeferredKeyCost);
        for (int i = from; i < end; ++i) {
            CItem* const child = children.at(i);
            pass.keyed.emplace_back(CZylContactComp::keyOf(child), child);
            sortContactsOf(child);
        }
        a_work -= (end - from) * kDeferredKeyCost;
        if (end < children.size())
            continue;
        // Entries that came or went since their keys were taken: the keys
        // are taken again.
        bool const ordered = item->orderChildrenByKeys(pass.keyed, CZylContactComp());
        pass.keyed.clear();
        if (!ordered)
            continue;
        pass.keyedTop = nullptr;
        ++pass.topLevel;
    }
    return pass.topLevel >= top.size();
}

bool CModel::placeEntriesSlice(int& a_work)
{
    DeferredPass& pass = m_deferredPass;
    if (!std::exchange(pass.placing, true)) {
        // The layout's start stops a waiting timer.
        pass.again = m_deferredTimerId != -1;
        beginPlacement();
    }
    int places = a_work / kDeferredPlaceCost;
    int const before = places;
    bool const placed = placeSlice(places);
    a_work -= (before - places) * kDeferredPlaceCost;
    return placed;
}

void CModel::sortTopLevels()
{
    if (isGroupsVisible())
        m_root->sortChildren(CItem2PtrComp<CGroupComp, IZylContactGroup>(CGroupComp(this, true)));
}

void CModel::sortContactsOf(CItem* a_entry)
{
    auto* const zylContactItem = a_entry->asZylContactItem();
    if (!zylContactItem || zylContactItem->children().isEmpty())
        return;
    zylContactItem->sortChildren(CItem2PtrComp<CContactComp, IContact>());
    zylContactItem->orderGraphicsChildren();
}

void CModel::freezeViews(QList<QPointer<QWidget>>& a_frozen) const
{
    for (QGraphicsView* const view : m_scene->views()) {
        a_frozen.append(view->viewport());
        view->viewport()->setUpdatesEnabled(false);
    }
}

void CModel::thawViews(QList<QPointer<QWidget>>& a_frozen)
{
    for (QPointer<QWidget> const& viewport : std::exchange(a_frozen, {})) {
        if (viewport)
            viewport->setUpdatesEnabled(true);
    }
}

} // namespace NContactList
