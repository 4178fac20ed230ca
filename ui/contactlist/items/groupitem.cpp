#include "groupitem.h"

#include "graphicsitems/groupgraphicsitem.h"
#include "model.h"

#include <weftline/smartobject/propertiescontainer.h>
#include <zyl/kernel/izylcontactgroup.h>

#include <utility>

namespace NContactList {

CGroupItem::CGroupItem(CModel* a_model, Ptr<IZylContactGroup> const& a_group)
    : CItem(a_model, a_group)
    , m_typed(a_group.get())
{
    auto* const graphics = new CGroupGraphicsItem(this);
    setGraphicsItem(graphics);
    graphics->setTimeLine(a_model->timeLine());
    a_group->properties(CModel::kViewProperties).setSerializable(true, true);
    fillGraphicsItem();
    connectOrFail(connect(graphics, &CTopLevelGraphicsItem::expanded, a_model, &CModel::onTopLevelExpandedByUser));
    connectOrFail(
        connect(graphics, &CContactListGraphicsItem::contextMenuRequested, a_model, &CModel::showMenuForItem));
    connectOrFail(connect(graphics, &CContactListGraphicsItem::itemCaptionChanged, a_model,
        &CModel::onItemCaptionChangedByUser, Qt::QueuedConnection));
    CItem::setExpanded(a_model->isExpanded(this));
}

CGroupItem::~CGroupItem()
{
    if (m_pass)
        model()->dropGroupPass(this);
    endOpening();
    delete groupGraphicsItem();
}

CGroupGraphicsItem* CGroupItem::groupGraphicsItem() const
{
    return dynamic_cast<CGroupGraphicsItem*>(graphicsItem());
}

Ptr<IZylContactGroup> CGroupItem::group() const
{
    return Ptr<IZylContactGroup>(m_typed);
}

void CGroupItem::fillGraphicsItem()
{
    QString const caption = group()->caption();
    if (caption == graphicsItem()->caption())
        return;
    graphicsItem()->setCaption(caption);
    model()->deferredRefresh();
}

void CGroupItem::childrenChanged()
{
    requestPass();
}

void CGroupItem::requestPass()
{
    // A rename or a move of a whole group reports once per member: the
    // reports of one turn come to one pass over the group after them, and
    // those during a pass to one more after it.
    if (m_updatePending)
        return;
    m_updatePending = true;
    if (m_pass)
        return;
    m_pass = std::make_unique<GroupPass>();
    model()->queueGroupPass(this);
}

void CGroupItem::requestOpeningPass()
{
    if (m_opening == Opening::None)
        model()->noteOpeningPass(true);
    m_opening = Opening::Asked;
    requestPass();
}

void CGroupItem::endOpening()
{
    if (std::exchange(m_opening, Opening::None) != Opening::None)
        model()->noteOpeningPass(false);
}

bool CGroupItem::continueUpdate(int& a_budget)
{
    if (isRetired()) {
        m_pass.reset();
        endOpening();
        return true;
    }
    // The pass takes its snapshot of the members after the reports.
    if (!m_pass->members) {
        m_updatePending = false;
        if (m_opening == Opening::Asked)
            m_opening = Opening::Walking;
    }
    // A slice per turn: a merge or a move changes one member of a group of
    // tens of thousands, and the whole pass in one turn held the window.
    if (!model()->continueGroupPass(this, *m_pass, a_budget))
        return false;
    // Additions every turn bring pass after pass: the list's first layout
    // waits for the first only.
    if (m_opening == Opening::Walking)
        endOpening();
    if (m_updatePending)
        return false;
    m_pass.reset();
    return true;
}

void CGroupItem::propertiesChanged()
{
    fillGraphicsItem();
}

} // namespace NContactList
