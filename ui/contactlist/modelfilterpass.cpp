#include "model.h"

#include "graphicsitems/contactlistgraphicsitem.h"
#include "items/groupitem.h"
#include "items/item.h"
#include "items/separatoritem.h"
#include "items/zylcontactitem.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QTimer>

#include <algorithm>

// The filter pass of a keystroke: it walks the model's own entries in
// slices, one per turn of the event loop, and asks each entry's kept keys;
// only an entry that never read its uins asks the kernel for them and folds
// its caption, once.
// Then it shows and hides what changed, in slices too,
// while the views keep their last frame, and lays the list out. A top-level
// item is shown or hidden together with its entries, so that a group that
// comes back brings its entries at once.

namespace NContactList {

namespace {
// The entries between two looks at a slice's clock.
constexpr int kFilterStepEntries = 100;
// The line that says the filter matches nothing.
constexpr qreal kNoHitsMargin = 6;
QColor const kNoHitsColour(110, 110, 110);

bool isFilteredTopLevel(CItem* a_item)
{
    return qobject_cast<CGroupItem*>(a_item) || qobject_cast<CSeparatorItem*>(a_item);
}
} // namespace

void CModel::setNameFilter(QString const& a_filter)
{
    if (a_filter == m_nameFilter)
        return;
    // A keystroke takes the layout over from a deferred pass under way,
    // which comes again after it; what that pass changed so far is laid
    // out and painted with the keystroke's result.
    bool const deferredStopped = m_deferredPass.active;
    QList<QPointer<QWidget>> frozen;
    if (deferredStopped) {
        m_needsFilter = m_needsFilter || m_deferredPass.filterAsked;
        m_needsSort = m_needsSort || m_deferredPass.sortAsked;
        frozen = std::exchange(m_deferredPass.frozenViewports, {});
        stopDeferredPass();
    }
    QString const previous = std::exchange(m_foldedFilter, a_filter.toCaseFolded());
    m_nameFilter = a_filter;
    ++m_filterNumber;
    // A filter that contains the last one shows no entry that the last one
    // hid, unless a pass before did not get through or the kernel's objects
    // changed since.
    bool const narrowing
        = m_foldedFilter.contains(previous) && !m_needsFilter && (!m_filterPass.active || m_filterPass.narrowing);
    bool const relayout = m_filterPass.active && (m_filterPass.applied > 0 || m_filterPass.relayout);
    stopFilterPass();
    m_filterPass.active = true;
    m_filterPass.narrowing = narrowing;
    m_filterPass.relayout = relayout || deferredStopped;
    m_filterPass.deferred = deferredStopped;
    m_filterPass.frozenViewports = frozen;
    m_filterPass.timerId = startTimer(0);
}

void CModel::restartFilterPass()
{
    if (!m_filterPass.active)
        return;
    m_filterPass.narrowing = false;
    m_filterPass.topLevel = 0;
    m_filterPass.applying = false;
    m_filterPass.entry = 0;
    m_filterPass.shown = 0;
    m_filterPass.tested = false;
    m_filterPass.changes.clear();
    m_filterPass.openings.clear();
    m_filterPass.applied = 0;
    m_filterPass.placing = false;
    m_filterPass.placed = false;
}

void CModel::stopFilterPass()
{
    if (m_filterPass.timerId != -1)
        killTimer(m_filterPass.timerId);
    thawViews(m_filterPass.frozenViewports);
    m_filterPass = FilterPass();
}

void CModel::runFilterSlice()
{
    if (!m_filterPass.active)
        return;
    if (!m_filterPass.tested) {
        if (!runSlice([this](int a_budget) { return filterSlice(a_budget); }))
            return;
        m_filterPass.tested = true;
        // A filter that shows and hides nothing leaves the layout as it is:
        // at 100,000 entries its walk would take most of a frame.
        if (m_filterPass.changes.isEmpty() && m_filterPass.openings.isEmpty() && !m_filterPass.relayout) {
            QVector<QPointer<CItem>> const changed = m_filterPass.changedTopLevels;
            stopFilterPass();
            recountFilterHits(changed);
            return;
        }
        // The views keep their last frame while the entries change over
        // several turns, and paint once the list is laid out.
        freezeViews(m_filterPass.frozenViewports);
        return;
    }
    if (m_filterPass.applied < m_filterPass.changes.size() || !m_filterPass.openings.isEmpty()) {
        runSlice([this](int a_budget) { return applyFilterChanges(a_budget); });
        return;
    }
    runPlaceSlice();
}

void CModel::runPlaceSlice()
{
    if (!m_filterPass.placing) {
        m_filterPass.placing = true;
        // A refresh that the kernel asked for still comes after its delay.
        m_filterPass.deferred = m_filterPass.deferred || isDeferredPassPending();
        beginPlacement();
    }
    if (!m_filterPass.placed) {
        // At 100,000 entries one walk over them takes most of a frame; the
        // end of the layout walks them again.
        m_filterPass.placed = runSlice([this](int a_budget) { return placeSlice(a_budget); });
        return;
    }
    bool const deferred = m_filterPass.deferred;
    QVector<QPointer<CItem>> const changed = m_filterPass.changedTopLevels;
    stopFilterPass();
    finishArrange(endPlacement());
    recountFilterHits(changed);
    if (deferred)
        restartDeferredTimer();
}

bool CModel::runSlice(std::function<bool(int)> const& a_step)
{
    QElapsedTimer clock;
    clock.start();
    for (int left = kFilterSliceEntries; left > 0; left -= kFilterStepEntries) {
        if (a_step(qMin(left, kFilterStepEntries)))
            return true;
        if (clock.nsecsElapsed() >= std::chrono::nanoseconds(kFilterSliceTime).count())
            return false;
    }
    return false;
}

bool CModel::filterSlice(int a_budget)
{
    QList<CItem*> const& top = m_root->children();
    while (a_budget > 0 && m_filterPass.topLevel < top.size()) {
        CItem* const item = top.at(m_filterPass.topLevel);
        if (isFilteredTopLevel(item))
            a_budget -= filterTopLevel(item, a_budget);
        else
            m_filterPass.entry = int(item->children().size());
        if (m_filterPass.entry < item->children().size())
            continue;
        if (!m_filterPass.applying && isFilteredTopLevel(item)) {
            m_filterPass.applying = true;
            m_filterPass.entry = 0;
            continue;
        }
        ++m_filterPass.topLevel;
        m_filterPass.applying = false;
        m_filterPass.entry = 0;
        m_filterPass.shown = 0;
    }
    return m_filterPass.topLevel >= top.size();
}

int CModel::filterTopLevel(CItem* a_top, int a_budget)
{
    QList<CItem*> const& entries = a_top->children();
    int const first = m_filterPass.entry;
    int const end = first + qMin(int(entries.size()) - first, a_budget);
    if (!m_filterPass.applying) {
        for (int i = first; i < end; ++i) {
            auto* const entry = entries.at(i)->asZylContactItem();
            if (entry
                && isZylContactItemShown(
                    entry, entry->matchFilter(m_foldedFilter, m_filterNumber, m_filterPass.narrowing)))
                ++m_filterPass.shown;
        }
        m_filterPass.entry = end;
        if (end == entries.size())
            endTopLevelTests(a_top);
        return end - first;
    }
    bool const open = m_filterPass.topLevelShown && m_filterPass.topLevelOpen;
    for (int i = first; i < end; ++i) {
        auto* const entry = entries.at(i)->asZylContactItem();
        if (!entry)
            continue;
        bool const visible = open && isZylContactItemShown(entry, entry->filterMatched());
        if (visible != entry->isVisible())
            m_filterPass.changes.append({ entry, visible });
    }
    m_filterPass.entry = end;
    return end - first;
}

void CModel::endTopLevelTests(CItem* a_top)
{
    // A filter looks into closed groups as well: the ones holding hits
    // stand open while it is set, and the user's saved expansion, which
    // stays as it was, comes back with an empty filter.
    bool const filtering = !m_foldedFilter.isEmpty();
    bool const hits = m_filterPass.shown > 0;
    a_top->setFilterHits(hits);
    bool const open = filtering ? hits : isExpanded(a_top);
    m_filterPass.topLevelOpen = open;
    if (open != a_top->isExpanded())
        m_filterPass.openings.append({ a_top, open });
    bool const empty = m_emptyGroupsVisible && !open;
    m_filterPass.topLevelShown = isGroupShown(a_top, empty ? 0 : m_filterPass.shown);
    if (m_filterPass.topLevelShown != a_top->isVisible())
        m_filterPass.changes.append({ a_top, m_filterPass.topLevelShown });
}

bool CModel::isCountingFilterHits(CItem* a_top) const
{
    return !m_nameFilter.isEmpty() && a_top && a_top->parent() == m_root && !a_top->isRetired();
}

bool CModel::isFilterHit(CItem const* a_entry) const
{
    return objectVisibility(a_entry);
}

void CModel::followFilterHits(CItem* a_entry, bool a_wasHit)
{
    // While a filter is set, a group is shown and open by the hits counted
    // last; an entry that changed counts them again for its group alone,
    // and only when it came or went as a hit.
    CItem* const top = a_entry->parent();
    if (!isCountingFilterHits(top))
        return;
    if (m_filterPass.active) {
        noteTopLevel(m_filterPass.changedTopLevels, top);
        return;
    }
    a_entry->setVisible(isItemVisible(a_entry));
    if (objectVisibility(a_entry)) {
        if (!top->hasFilterHits())
            showFilterHits(top, true);
    } else if (a_wasHit) {
        recountFilterHitsLater(top);
    }
}

void CModel::followFilterHitRemoved(CItem* a_top, bool a_wasHit)
{
    if (!isCountingFilterHits(a_top))
        return;
    if (m_filterPass.active)
        noteTopLevel(m_filterPass.changedTopLevels, a_top);
    else if (a_wasHit)
        recountFilterHitsLater(a_top);
}

void CModel::noteTopLevel(QVector<QPointer<CItem>>& a_noted, CItem* a_top)
{
    if (std::find(a_noted.cbegin(), a_noted.cend(), a_top) == a_noted.cend())
        a_noted.append(a_top);
}

void CModel::recountFilterHitsLater(CItem* a_top)
{
    // The group's other hits are counted once at the next turn for all the
    // hits a burst of changes took from it: counted at each, a burst over
    // one group would walk it as many times as it has entries.
    if (m_hitsGoneFrom.isEmpty())
        QTimer::singleShot(0, this, [this] { recountGroupsHitsWentFrom(); });
    noteTopLevel(m_hitsGoneFrom, a_top);
}

void CModel::recountGroupsHitsWentFrom()
{
    for (CItem* const top : std::exchange(m_hitsGoneFrom, {})) {
        if (!isCountingFilterHits(top))
            continue;
        // The pass under way counts it again when it ends.
        if (m_filterPass.active) {
            noteTopLevel(m_filterPass.changedTopLevels, top);
            continue;
        }
        // A group closed by hand that keeps a hit stays closed.
        bool const hits = countFilterHits(top);
        if (hits != top->hasFilterHits())
            showFilterHits(top, hits);
    }
}

bool CModel::countFilterHits(CItem* a_top)
{
    QList<CItem*> const& entries = a_top->children();
    auto const hit = std::find_if(entries.cbegin(), entries.cend(),
        [this](CItem* a_child) { return a_child->asZylContactItem() && objectVisibility(a_child); });
    m_frameCalls.hitCountLooks += int(hit - entries.cbegin()) + (hit == entries.cend() ? 0 : 1);
    return hit != entries.cend();
}

void CModel::showFilterHits(CItem* a_top, bool a_hits)
{
    a_top->setFilterHits(a_hits);
    a_top->setVisible(isGroupVisible(a_top));
    // The arrow and the entries only: the user's saved expansion stays.
    a_top->setExpanded(a_hits);
    deferredArrange();
}

void CModel::recountFilterHits(QVector<QPointer<CItem>> const& a_topLevels)
{
    // Shown or hidden again whatever the count: the pass may have hidden
    // an entry that came to match after it was tested.
    for (CItem* const top : a_topLevels) {
        if (isCountingFilterHits(top))
            showFilterHits(top, countFilterHits(top));
    }
}

bool CModel::applyFilterChanges(int a_budget)
{
    // Only the arrows: the pass shows and hides the entries itself.
    for (QPair<CItem*, bool> const& opening : std::exchange(m_filterPass.openings, {})) {
        if (CContactListGraphicsItem* const graphics = opening.first->graphicsItem())
            graphics->setExpanded(opening.second);
    }
    // Top-level items come first in the list, each before its entries.
    QVector<QPair<CItem*, bool>> const& changes = m_filterPass.changes;
    int const end = m_filterPass.applied + qMin(int(changes.size()) - m_filterPass.applied, a_budget);
    for (; m_filterPass.applied < end; ++m_filterPass.applied)
        changes.at(m_filterPass.applied).first->setVisible(changes.at(m_filterPass.applied).second);
    return m_filterPass.applied >= changes.size();
}

void CModel::showNoHitsLine(bool a_shown)
{
    if (!a_shown) {
        if (m_noHitsLine)
            m_noHitsLine->hide();
        return;
    }
    if (!m_noHitsLine) {
        m_noHitsLine
            = std::make_unique<QGraphicsSimpleTextItem>(QCoreApplication::translate("QObject", "Ничего не найдено"));
        m_noHitsLine->setBrush(kNoHitsColour);
        m_scene->addItem(m_noHitsLine.get());
    }
    // Below the headers that stay, in a row of its own.
    m_noHitsLine->setPos(kNoHitsMargin, m_totalHeight + kNoHitsMargin);
    m_noHitsLine->show();
    m_totalHeight += m_noHitsLine->boundingRect().height() + 2 * kNoHitsMargin;
}

} // namespace NContactList
