#include "model.h"

#include "items/groupitem.h"
#include "items/item.h"
#include "items/separatoritem.h"
#include "items/zylcontactitem.h"

// The filter pass of a keystroke: it walks the model's own entries in
// slices, one per turn of the event loop, and asks each entry's kept keys,
// never the kernel. A top-level item is shown or hidden together with its
// entries, so that a group that comes back brings its entries at once.

namespace NContactList {

namespace {
bool isFilteredTopLevel(CItem* a_item)
{
    return qobject_cast<CGroupItem*>(a_item) || qobject_cast<CSeparatorItem*>(a_item);
}
} // namespace

void CModel::setNameFilter(QString const& a_filter)
{
    if (a_filter == m_nameFilter)
        return;
    QString const previous = std::exchange(m_foldedFilter, a_filter.toCaseFolded());
    m_nameFilter = a_filter;
    // A filter that contains the last one shows no entry that the last one
    // hid, unless a pass before did not get through or the kernel's objects
    // changed since.
    bool const narrowing
        = m_foldedFilter.contains(previous) && !m_needsFilter && (!m_filterPass.active || m_filterPass.narrowing);
    stopFilterPass();
    m_filterPass.active = true;
    m_filterPass.narrowing = narrowing;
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
}

void CModel::stopFilterPass()
{
    if (m_filterPass.timerId != -1)
        killTimer(m_filterPass.timerId);
    m_filterPass = FilterPass();
}

void CModel::runFilterSlice()
{
    if (!m_filterPass.active || !filterSlice(kFilterSliceEntries))
        return;
    stopFilterPass();
    // A refresh that the kernel asked for still comes after its delay.
    bool const deferred = isDeferredPassPending();
    arrange();
    if (deferred)
        restartDeferredTimer();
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
            auto* const entry = qobject_cast<CZylContactItem*>(entries.at(i));
            if (entry && isZylContactItemShown(entry, entry->matchFilter(m_foldedFilter, m_filterPass.narrowing)))
                ++m_filterPass.shown;
        }
        m_filterPass.entry = end;
        if (end == entries.size()) {
            bool const empty = m_emptyGroupsVisible && !a_top->isExpanded();
            a_top->setVisible(isGroupShown(a_top, empty ? 0 : m_filterPass.shown));
        }
        return end - first;
    }
    bool const open = a_top->isVisible() && a_top->isExpanded();
    for (int i = first; i < end; ++i) {
        auto* const entry = qobject_cast<CZylContactItem*>(entries.at(i));
        if (!entry)
            continue;
        bool const visible = open && isZylContactItemShown(entry, entry->filterMatched());
        if (visible != entry->isVisible())
            entry->setVisible(visible);
    }
    m_filterPass.entry = end;
    return end - first;
}

} // namespace NContactList
