#include "model.h"

#include "items/item.h"

// The layout half of the model: the deferred requests are recorded and run
// by runDeferredPass(); placing the items on the scene comes with the
// layout itself.

namespace NContactList {

void CModel::deferredRefresh()
{
    ++m_frameCalls.deferredRefresh;
    m_needsFilter = true;
    m_needsSort = true;
}

void CModel::deferredArrange()
{
    ++m_frameCalls.deferredArrange;
}

void CModel::deferredEnsureVisible(Ptr<ISmartObject> const& a_object)
{
    ++m_frameCalls.deferredEnsureVisible;
    m_pendingObject = a_object;
}

void CModel::runDeferredPass()
{
    if (m_needsFilter) {
        m_needsFilter = false;
        filterTree();
    }
    if (m_needsSort) {
        m_needsSort = false;
        sortTree();
    }
    arrange();
    // The pass itself asks for refreshes; they are part of this pass.
    m_needsFilter = false;
    m_needsSort = false;
}

void CModel::arrange()
{
    ++m_frameCalls.arrange;
}

void CModel::actualizeSelection()
{
    ++m_frameCalls.actualizeSelection;
}

void CModel::connectSignalsForScene()
{
    ++m_frameCalls.connectSignalsForScene;
}

void CModel::correctSceneRect()
{
    ++m_frameCalls.correctSceneRect;
}

void CModel::setViewType(EViewType a_viewType)
{
    ++m_frameCalls.setViewType;
    m_viewType = a_viewType;
}

void CModel::onTopLevelExpandedByUser(CItem*, bool)
{
    ++m_frameCalls.onTopLevelExpandedByUser;
}

void CModel::deselect(Ptr<ISmartObject> const& a_object)
{
    if (a_object)
        m_selection.removeAll(a_object);
}

} // namespace NContactList
