/*
 * Fills a single reusable popup for whichever list item was clicked. The builder records that
 * item, empties the popup, moves the scene's selection to the item and hands over to the filler
 * for its type. The actions go to slots of the model and carry no item, so
 * m_objectMenuRequestedFor is what this code leaves behind to tell what the menu was for. Contacts
 * also get a submenu of target groups, whose entries hold their group as action data.
 */
#include "model.h"

#include "comparators.h"
#include "graphicsitems/contactlistgraphicsitem.h"
#include "items/groupitem.h"
#include "items/zylcontactitem.h"
#include "kernellists.h"
#include "menutexts.h"

#include <zyl/controls/zylmenu.h>

#include <QAction>
#include <QGraphicsScene>

#include <algorithm>

// The context menus of groups and Zyl contacts: built into the one context
// menu, which showMenuForItem then runs.

namespace NContactList {

namespace {
// False for a null item or one of another type, since qobject_cast then gives null. A contact
// under a separator therefore counts as not incoming.
bool isIncomingGroupItem(CItem* a_item)
{
    auto* const groupItem = qobject_cast<CGroupItem*>(a_item);
    return groupItem && groupItem->group()->isIncoming();
}
} // namespace

// A null event still builds the menu and moves the selection, but pops nothing up.
void CModel::showMenuForItem(CItem* a_item, QGraphicsSceneContextMenuEvent* a_event)
{
    CZylMenu* const menu = buildMenuForItem(a_item);
    if (menu && a_event && !menu->isEmpty())
        menu->exec(a_event->screenPos());
}

// Returns the model's own menu, refilled at the next call, so callers must not delete it. For a
// null item or a type without a menu the result is null, yet the old content and selection are
// gone by then.
CZylMenu* CModel::buildMenuForItem(CItem* a_item)
{
    m_objectMenuRequestedFor = a_item;
    if (!m_contextMenu) {
        m_contextMenu = new CZylMenu(nullptr, false);
        m_contextMenu->setStripeWidth(0);
    }
    if (m_contextMenu->isVisible())
        m_contextMenu->hide();
    // clear() drops the actions, but a submenu is a child object of the menu and would outlive
    // them, one more with each rebuild.
    m_contextMenu->clear();
    // The group submenu of the last menu goes with it.
    qDeleteAll(m_contextMenu->findChildren<CZylMenu*>(QString(), Qt::FindDirectChildrenOnly));
    m_scene->clearSelection();
    if (a_item && a_item->graphicsItem())
        a_item->graphicsItem()->setSelected(true);
    if (auto* const groupItem = qobject_cast<CGroupItem*>(a_item)) {
        showMenuForGroup(groupItem);
        return m_contextMenu;
    }
    if (auto* const zylContactItem = qobject_cast<CZylContactItem*>(a_item)) {
        showMenuForZylContact(zylContactItem);
        return m_contextMenu;
    }
    return nullptr;
}

// The incoming group gets just the create, collapse and expand entries. For another group the
// position decides: one in the middle gets all four moves, the first loses "to top" and "up", and
// one both first and last gets none.
void CModel::showMenuForGroup(CGroupItem* a_item)
{
    CZylMenu* const menu = m_contextMenu;
    if (!a_item->group()->isIncoming()) {
        bool const first = isGroupFirst(a_item);
        bool const last = isGroupLast(a_item);
        menu->addAction(renameText(), this, &CModel::renameGroup);
        menu->addAction(deleteText(), this, &CModel::askFordeleteGroup);
        menu->addSeparator();
        // Offered until resortTree() has set m_groupsSorted.
        if (!m_groupsSorted)
            menu->addAction(sortText(), this, &CModel::sortGroups);
        if (!first)
            menu->addAction(moveToBeginText(), this, &CModel::moveGroupToTop);
        if (!last)
            menu->addAction(moveToEndText(), this, &CModel::moveGroupToBottom);
        if (!first)
            menu->addAction(moveUpText(), this, &CModel::moveGroupUp);
        if (!last)
            menu->addAction(moveDownText(), this, &CModel::moveGroupDown);
        menu->addSeparator();
    }
    menu->addAction(createGroupText(), this, &CModel::createGroup);
    menu->addSeparator();
    menu->addAction(collapseAllText(), this, &CModel::collapseAllGroups);
    menu->addAction(unCollapseAllText(), this, &CModel::expandAllGroups);
}

void CModel::showMenuForZylContact(CZylContactItem* a_item)
{
    CZylMenu* const menu = m_contextMenu;
    // Judged by the clicked item's parent, not by the contact: a contact may have an item in
    // several groups.
    bool const incoming = isIncomingGroupItem(a_item->parent());
    menu->addAction(sendMessageText(), this, &CModel::sendMessageToZylContact);
    menu->addAction(sendFileText(), this, &CModel::sendFileToZylContact);
    menu->addAction(sendSmsText(), this, &CModel::sendSmsToZylContact)->setEnabled(false);
    if (!incoming)
        menu->addAction(sendAuthText(), this, &CModel::sendAuthorizationRequestToZylContact);
    menu->addSeparator();
    menu->addAction(historyText(), this, &CModel::showHistoryForZylContact);
    menu->addAction(userDataText(), this, &CModel::showDetailsForZylContact);
    menu->addSeparator();
    if (!incoming) {
        menu->addAction(renameText(), this, &CModel::renameZylContact);
        if (isExpanded(a_item))
            menu->addAction(endEditText(), this, &CModel::stopEditingZylContact);
        else
            menu->addAction(editText(), this, &CModel::editZylContact);
    }
    menu->addAction(deleteText(), this, &CModel::askFordeleteZylContact);
    addGroupsSubmenu(a_item);
}

void CModel::addGroupsSubmenu(CZylContactItem* a_item)
{
    Ptr<IZylContactGroup> const incoming = m_account->incomGroup();
    auto* const parentGroup = qobject_cast<CGroupItem*>(a_item->parent());
    // Stays null while groups are hidden, and then the test against current rules out no group.
    Ptr<IZylContactGroup> const current
        = isGroupsVisible() && parentGroup ? parentGroup->group() : Ptr<IZylContactGroup>();
    QList<Ptr<IZylContactGroup>> targets;
    for (Ptr<IZylContactGroup> const& group : kernelList(m_account->groupsIterator(false))) {
        if (group && group != incoming && group != current && group->isUserGroup())
            targets.append(group);
    }
    if (targets.isEmpty())
        return;
    // Same comparator as resortTree(), so the submenu follows the order of sorted groups; equal
    // ones keep the kernel's order.
    std::stable_sort(targets.begin(), targets.end(), CGroupComp(this, false));
    // Owned by the context menu, so that a submenu never opened goes with
    // the next rebuild.
    auto* const submenu = new CZylMenu(m_contextMenu, false);
    submenu->setStripeWidth(0);
    for (Ptr<IZylContactGroup> const& group : targets)
        submenu->addAction(group->caption(), this, &CModel::moveZylContactToGroup)->setData(QVariant::fromValue(group));
    // The first group alone picks the title: incoming first gives the "add" text, while incoming
    // in second place or no groups at all gives the "move" text.
    QList<Ptr<IZylContactGroup>> const groups = kernelList(a_item->zylContact()->groups());
    bool const firstIncoming = !groups.isEmpty() && groups.first() == incoming;
    submenu->setTitle(firstIncoming ? addtoGroupText() : moveToGroupText());
    m_contextMenu->addMenu(submenu);
}

} // namespace NContactList
