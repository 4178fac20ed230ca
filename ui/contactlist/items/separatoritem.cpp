/*
 * Builds the heading entries that split the contact list by status, with no kernel object behind
 * them. The base gets a null link and so connects no change signals; the kind given at
 * construction decides both the caption and which contacts belong. A user's opening or closing of
 * the heading goes from its graphics item straight to the model.
 */
#include "separatoritem.h"

#include "graphicsitems/separatorgraphicsitem.h"
#include "kernellists.h"
#include "model.h"

#include <weftline/reference/asserter.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcontactgroup.h>

#include <QCoreApplication>

namespace NContactList {

CSeparatorItem::CSeparatorItem(CModel* a_model, EType a_type)
    : CItem(a_model, Ptr<ISmartObject>())
    , m_type(a_type)
{
    auto* const graphics = new CSeparatorGraphicsItem(this);
    setGraphicsItem(graphics);
    graphics->setTimeLine(a_model->timeLine());
    graphics->setCaption(caption());
    connectOrFail(connect(graphics, &CTopLevelGraphicsItem::expanded, a_model, &CModel::onTopLevelExpandedByUser));
    // No children are attached yet, so this sets only the graphics item's state.
    CItem::setExpanded(a_model->isExpanded(this));
}

// The kinds are not exclusive: an online contact in an incoming group answers true for Online and
// for NotInList, so the caller's order of asking decides.
bool CSeparatorItem::contains(Ptr<IZylContact> const& a_zylContact) const
{
    switch (m_type) {
    case Online:
        return a_zylContact->status().value() > ContactStatus::Offline;
    case Offline:
        return a_zylContact->status().value() < ContactStatus::Invisible;
    case NotInList:
        for (Ptr<IZylContactGroup> const& group : kernelList(a_zylContact->groups())) {
            if (group->isIncoming())
                return true;
        }
        return false;
    }
    ZYL_ASSERT_FAIL("unknown separator kind");
}

QString CSeparatorItem::caption() const
{
    switch (m_type) {
    case Online:
        return QCoreApplication::translate("QObject", "В сети");
    case Offline:
        return QCoreApplication::translate("QObject", "Не в сети");
    case NotInList:
        return QCoreApplication::translate("QObject", "Не в списке");
    }
    ZYL_ASSERT_FAIL("unknown separator kind");
}

CSeparatorGraphicsItem* CSeparatorItem::separatorGraphicsItem() const
{
    return dynamic_cast<CSeparatorGraphicsItem*>(graphicsItem());
}

} // namespace NContactList
