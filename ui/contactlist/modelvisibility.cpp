/*
 * Decides which entries of the contact list show, switches its top level between groups and the
 * online and offline separators, and keeps the expanded state. Visibility questions about items go
 * through isObjectVisible to objectVisibility, which weighs connection state, new messages, the
 * name filter and the offline flag. A change of mode builds the new top level first, then points
 * the account's updateChildren signal at the matching slot and asks for a deferred refresh.
 * Expanded flags are stored as kernel properties, so they do not depend on the items that a mode
 * switch creates and deletes.
 */
#include "model.h"

#include "items/contactitem.h"
#include "items/groupitem.h"
#include "items/item.h"
#include "items/separatoritem.h"
#include "items/zylcontactitem.h"
#include "kernellists.h"

#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>

#include <QScopedValueRollback>

namespace NContactList {

namespace {
QString const kVisibilityExpandedKey = QStringLiteral("expanded");

// The separators' flags lie side by side on the account, so each type needs a key of its own;
// groups and Zyl contacts carry the flag themselves and can share one key. A type without a case
// gives a null string.
QString separatorExpansionKey(CSeparatorItem::EType a_type)
{
    switch (a_type) {
    case CSeparatorItem::Online:
        return QStringLiteral("onlineExpanded");
    case CSeparatorItem::Offline:
        return QStringLiteral("offlineExpanded");
    case CSeparatorItem::NotInList:
        return QStringLiteral("notInListExpanded");
    }
    return QString();
}
} // namespace

bool CModel::isZylContactVisible(Ptr<IZylContact> const& a_zylContact) const
{
    if (!a_zylContact)
        return false;
    // Tested before the filter, so a name match does not bring back a hidden offline contact.
    // Unread messages do keep one in the list: disconnected, offline contacts hidden, one new
    // message, and the filter still gets its say.
    if (!a_zylContact->status().isConnected() && !m_offlinesVisible && !a_zylContact->hasNewMessages())
        return false;
    if (m_nameFilter.isEmpty() || a_zylContact->caption().contains(m_nameFilter, Qt::CaseInsensitive))
        return true;
    // One protocol contact with a matching uin is enough: the filter "123" finds a Zyl contact
    // captioned "Anna" through the uin 51234.
    for (Ptr<IContact> const& contact : kernelList(a_zylContact->contactsIterator())) {
        if (contact->uin().contains(m_nameFilter, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A protocol contact has no rule of its own and follows its Zyl contact. A null contact is hidden,
// and so is one whose Zyl contact is null.
bool CModel::isContactVisible(Ptr<IContact> const& a_contact) const
{
    return a_contact && isZylContactVisible(a_contact->zylContact());
}

// Groups pass here whatever they hold; whether an empty one shows is settled in isGroupVisible.
// Objects of other kinds count as visible.
bool CModel::isVisible(Ptr<ISmartObject> const& a_object) const
{
    if (dyn_cast<IZylContactGroup>(a_object))
        return true;
    if (Ptr<IZylContact> const zylContact = dyn_cast<IZylContact>(a_object))
        return isZylContactVisible(zylContact);
    if (Ptr<IContact> const contact = dyn_cast<IContact>(a_object))
        return isContactVisible(contact);
    return true;
}

bool CModel::isObjectVisible(CItem const* a_item) const
{
    return a_item->passVisibility(m_visibilityPass, [this, a_item] { return objectVisibility(a_item); });
}

// For a Zyl contact's item this applies the rule of isZylContactVisible to the keys kept on the
// item instead of asking the kernel object. The two forms have to agree, so a change to one
// belongs in the other as well.
bool CModel::objectVisibility(CItem const* a_item) const
{
    if (auto* const zylContactItem = a_item->asZylContactItem()) {
        // The filter pass has asked most entries already.
        bool const matched = zylContactItem->hasFilterMatch(m_filterNumber) ? zylContactItem->filterMatched()
                                                                            : zylContactItem->keysMatch(m_foldedFilter);
        return isZylContactItemShown(zylContactItem, matched);
    }
    if (qobject_cast<CGroupItem const*>(a_item))
        return true;
    if (auto const* const contactItem = qobject_cast<CContactItem const*>(a_item))
        return isContactVisible(contactItem->contact());
    return isVisible(a_item->link());
}

bool CModel::isItemVisible(CItem const* a_item) const
{
    CItem* const parent = a_item->parent();
    if (parent == m_root)
        return isObjectVisible(a_item);
    ZYL_ASSERT(parent && "FALSE");
    // Below the top level an entry needs more than its own rule: under a collapsed or hidden
    // parent it does not show, even when it matches the filter.
    return isObjectVisible(a_item) && parent->isVisible() && parent->isExpanded();
}

bool CModel::isGroupVisible(CItem* a_item) const
{
    // While a filter is set, the last count of its hits: a count here would
    // walk the group at each change of one of its entries.
    if (!m_nameFilter.isEmpty())
        return isGroupShown(a_item, a_item->hasFilterHits() ? 1 : 0);
    // With empty groups shown the count cannot change the answer, so 0 is passed and the children
    // are not counted. For the same reason the 1 or 0 above can stand in for a real count:
    // isGroupShown only compares it with zero.
    return isGroupShown(a_item, m_emptyGroupsVisible ? 0 : a_item->visibleChildrenCount());
}

bool CModel::isGroupShown(CItem* a_item, int a_visibleChildren) const
{
    // Hidden offline contacts take their separator with them, or the next
    // layout would show it again as an empty header.
    if (a_item == m_offlineSeparator && !m_offlinesVisible)
        return false;
    return m_emptyGroupsVisible || a_visibleChildren > 0;
}

bool CModel::isZylContactItemShown(CZylContactItem const* a_item, bool a_matched) const
{
    FilterKeys const& keys = a_item->filterKeys();
    // The keys decide whether the contact may show at all, the match whether the filter lets it
    // through. Disconnected with new messages and a_matched false gives false.
    return (keys.connected || m_offlinesVisible || keys.newMessages) && a_matched;
}

void CModel::setOfflinesVisible(bool a_visible)
{
    if (a_visible == m_offlinesVisible)
        return;
    // Stored before the loop below, because the visibility rules read the member while the
    // contacts are refreshed.
    m_offlinesVisible = a_visible;
    QList<Ptr<IZylContactGroup>> groups = userGroups();
    if (Ptr<IZylContactGroup> const nullGroup = m_account->nullGroup())
        groups.append(nullGroup);
    for (Ptr<IZylContactGroup> const& group : groups) {
        for (Ptr<IZylContact> const& zylContact : kernelList(group->zylContactsIterator()))
            refreshZylContactStatus(zylContact);
    }
    // The offline separator stands in the list only while groups are hidden, and its own
    // visibility follows the flag directly.
    if (!isGroupsVisible() && m_offlineSeparator) {
        m_offlineSeparator->setVisible(a_visible);
        m_offlineSeparator->setExpanded(m_offlineSeparator->isExpanded());
        arrange();
    }
}

void CModel::setEmptyGroupsVisible(bool a_visible)
{
    if (a_visible == m_emptyGroupsVisible)
        return;
    // No item is registered or removed for this flag; isGroupShown reads it, so a new layout is
    // enough.
    m_emptyGroupsVisible = a_visible;
    arrange();
}

void CModel::setGroupsVisible(int a_mode)
{
    if (a_mode == m_groupsMode)
        return;
    m_groupsMode = a_mode;
    {
        // The switch asks for its refresh once, at its end: each of its
        // thousands of registrations restarted the timer before.
        QScopedValueRollback<bool> const held(m_deferredTimerHeld, true);
        // Mode 0 hides the groups; any other value shows them.
        if (a_mode == 0)
            buildGroupsHidden();
        else
            buildGroupsShown();
    }
    // Reads m_groupsMode, so it has to come after the assignment above.
    connectAccountHandler();
    // Stands outside the block on purpose: the rollback has restored m_deferredTimerHeld by now,
    // while inside the block the request would still fall under the hold.
    deferredRefresh();
}

// The order matters: listed contacts move under the new separators while the groups still exist,
// so their items are reused, then the groups go, and only then do the separators join the root.
void CModel::buildGroupsHidden()
{
    m_onlineSeparator = new CSeparatorItem(this, CSeparatorItem::Online);
    m_offlineSeparator = new CSeparatorItem(this, CSeparatorItem::Offline);
    m_offlineSeparator->setVisible(m_offlinesVisible);
    m_onlineSeparator->setExpanded(isExpanded(m_onlineSeparator));
    m_offlineSeparator->setExpanded(isExpanded(m_offlineSeparator));

    // The contacts that are not in the list go under the incoming group's
    // item, which exists only once the groups have gone.
    QList<Ptr<IZylContact>> notInList;
    QList<CItem*> const candidates { m_onlineSeparator, m_offlineSeparator };
    for (Ptr<IZylContact> const& zylContact : kernelList(m_account->zylContacts())) {
        if (!zylContact->isInContactList()) {
            notInList.append(zylContact);
            continue;
        }
        CItem* const place = findSuitableSeparator(zylContact, candidates);
        if (!isRegistered(zylContact)) {
            registerZylContact(zylContact, place);
            continue;
        }
        // A contact in three groups has three items. The last is dropped until one is left, and
        // that one moves to the separator; the list is fetched anew each turn because
        // unregistering shortens it.
        while (items(zylContact).size() > 1)
            unregZylContact(zylContact, items(zylContact).last()->parent());
        CItem* const item = this->item(zylContact);
        item->parent()->removeChild(item);
        place->addChild(item);
    }
    // A copy of the list, since unregistering a group changes the root's children during the loop.
    QList<CItem*> const top = m_root->children();
    for (CItem* const child : top) {
        if (auto const* const groupItem = qobject_cast<CGroupItem*>(child))
            unregGroup(groupItem->group());
    }
    m_root->addChild(m_onlineSeparator);
    m_root->addChild(m_offlineSeparator);
    Ptr<IZylContactGroup> const incoming = m_account->incomGroup();
    registerGroup(incoming);
    auto* const incomingItem = qobject_cast<CGroupItem*>(topLevelItem(incoming));
    if (incomingItem)
        updateZylContactsInGroup(incomingItem);
    for (Ptr<IZylContact> const& zylContact : notInList) {
        // For a contact outside the list this gives the incoming group's item, or null if that
        // group has none at the top level.
        CItem* const place = findSuitableSeparator(zylContact, candidates);
        if (!place)
            continue;
        // Registered under a group item that the switch has just deleted
        // or still under the incoming group: one item under its place.
        for (CItem* const item : isRegistered(zylContact) ? items(zylContact) : QList<CItem*>()) {
            if (item->parent() != place)
                unregZylContact(zylContact, item->parent());
        }
        registerZylContact(zylContact, place);
    }
}

// Groups are registered first, so that topLevelItem can find a place for each contact. The
// separators go last, because until the walk is done the contacts' items may still hang under
// them.
void CModel::buildGroupsShown()
{
    onZylAccountUpdateGroups();
    registerGroup(m_account->incomGroup());
    registerGroup(m_account->nullGroup());
    if (leaveEntriesToGroupPasses())
        return;
    if (auto* const incomingItem = qobject_cast<CGroupItem*>(topLevelItem(m_account->incomGroup())))
        updateZylContactsInGroup(incomingItem);
    // Straight from the kernel's iterators: copies of the lists would be
    // more allocations for each of thousands of contacts.
    for (Ptr<IIterator<IZylContact>> zylContacts = m_account->zylContacts(); zylContacts && zylContacts->isValid();
         zylContacts->next()) {
        Ptr<IZylContact> const zylContact = zylContacts->value();
        Ptr<IIterator<IZylContactGroup>> const groups = zylContact->groups();
        // With at most one group the existing item can simply move. With more, all items are
        // dropped and one is registered per group: groups A, B and an unlisted C give two items
        // and a log line.
        if (!groups || groups->count() < 2) {
            CItem* const place = groups && groups->isValid() ? topLevelItem(groups->value()) : nullptr;
            if (!place) {
                LOG_DEBUG << L"Zyl контакт без группы в списке не показан: " << zylContact->caption().toStdWString();
                continue;
            }
            if (!isRegistered(zylContact)) {
                registerZylContact(zylContact, place);
                continue;
            }
            CItem* const item = this->item(zylContact);
            if (item->parent() == place)
                continue;
            if (item->parent())
                item->parent()->removeChild(item);
            place->addChild(item);
            continue;
        }
        unregZylContact(zylContact);
        for (; groups->isValid(); groups->next()) {
            Ptr<IZylContactGroup> const group = groups->value();
            if (CItem* const place = topLevelItem(group))
                registerZylContact(zylContact, place);
            else
                LOG_DEBUG << L"Группа zyl контакта не в списке: " << group->caption().toStdWString();
        }
    }
    // Walks the addresses of the members, so the pointers themselves become null; other methods
    // test them to learn whether separators exist. Each leaves the root before its deletion, so
    // the root keeps no dangling child.
    for (CSeparatorItem** separator : { &m_onlineSeparator, &m_offlineSeparator }) {
        if (!*separator)
            continue;
        m_root->removeChild(*separator);
        delete *separator;
        *separator = nullptr;
    }
}

// A returning user's list opens on the whole profile: the walk over its
// 100,000 contacts held the window for half a second.
bool CModel::leaveEntriesToGroupPasses()
{
    // Registered so far: the root and the top-level items alone.
    bool const noEntries
        = !m_onlineSeparator && !m_offlineSeparator && m_registry.objectCount() == int(m_root->children().size()) + 1;
    Ptr<IIterator<IZylContact>> const zylContacts = m_account->zylContacts();
    // With five top-level items an untouched registry holds six objects, the root included; a
    // seventh means entries exist already, and the caller then walks the contacts itself. So it
    // does for a list of up to kGroupPassSliceMembers contacts.
    if (!noEntries || !zylContacts || zylContacts->count() <= kGroupPassSliceMembers)
        return false;
    for (CItem* const top : m_root->children()) {
        if (auto* const groupItem = qobject_cast<CGroupItem*>(top))
            groupItem->requestOpeningPass();
    }
    return true;
}

// Only one of the two slots may listen at a time. Qt returns an invalid connection for a duplicate
// under UniqueConnection, so a second call in the same mode would trip the assertion; the early
// return in setGroupsVisible keeps repeats away.
void CModel::connectAccountHandler()
{
    QObject* const source = m_account->getQObject();
    if (m_groupsMode == 0) {
        disconnect(source, SIGNAL(updateChildren()), this, SLOT(onZylAccountUpdateGroups()));
        ZYL_ASSERT(
            connect(source, SIGNAL(updateChildren()), this, SLOT(onZylAccountUpdateContacts()), Qt::UniqueConnection));
    } else {
        disconnect(source, SIGNAL(updateChildren()), this, SLOT(onZylAccountUpdateContacts()));
        ZYL_ASSERT(
            connect(source, SIGNAL(updateChildren()), this, SLOT(onZylAccountUpdateGroups()), Qt::UniqueConnection));
    }
}

CItem* CModel::findSuitableSeparator(Ptr<IZylContact> const& a_zylContact, QList<CItem*> a_candidates)
{
    // An empty list means the current separators. Null candidates are skipped, and the first
    // separator that contains the contact wins.
    if (a_candidates.isEmpty())
        a_candidates = { m_onlineSeparator, m_offlineSeparator };
    if (isGroupsVisible())
        return nullptr;
    if (a_zylContact->isInContactList()) {
        for (CItem* const candidate : a_candidates) {
            auto const* const separator = qobject_cast<CSeparatorItem*>(candidate);
            ZYL_ASSERT(separator || !candidate);
            if (separator && separator->contains(a_zylContact))
                return candidate;
        }
        return nullptr;
    }
    return topLevelItem(m_account->incomGroup());
}

// Reads the stored property, not the item's current state, so a newly built separator can take
// over the flag from before the switch.
bool CModel::isExpanded(CItem* a_item) const
{
    if (!a_item)
        return false;
    if (auto const* const groupItem = qobject_cast<CGroupItem*>(a_item))
        return groupItem->group()->propertyValue(kVisibilityExpandedKey, kViewProperties).toBool();
    if (auto const* const separator = qobject_cast<CSeparatorItem*>(a_item))
        return m_account->propertyValue(separatorExpansionKey(separator->type()), kViewProperties).toBool();
    if (auto const* const zylContactItem = a_item->asZylContactItem())
        return zylContactItem->zylContact()->propertyValue(kVisibilityExpandedKey, kViewProperties).toBool();
    return false;
}

void CModel::setExpanded(CItem* a_item, bool a_value)
{
    if (!a_item)
        return;
    // Groups and separators only store the flag and pass it on; their children stay registered. A
    // Zyl contact's children, by contrast, are registered on expanding and unregistered on
    // collapsing.
    if (auto* const groupItem = qobject_cast<CGroupItem*>(a_item)) {
        groupItem->group()->setPropertyValue(kVisibilityExpandedKey, a_value, kViewProperties);
        groupItem->setExpanded(a_value);
        return;
    }
    if (auto* const separator = qobject_cast<CSeparatorItem*>(a_item)) {
        m_account->setPropertyValue(separatorExpansionKey(separator->type()), a_value, kViewProperties);
        separator->setExpanded(a_value);
        return;
    }
    auto* const zylContactItem = qobject_cast<CZylContactItem*>(a_item);
    if (!zylContactItem)
        return;
    Ptr<IZylContact> const zylContact = zylContactItem->zylContact();
    if (a_value) {
        // Opening one Zyl contact closes the one opened before. With A open, expanding B clears
        // A's flag, collapses its item and unregisters its contacts before B becomes the tracked
        // one.
        if (zylContact != m_expandedZylContact) {
            if (isRegistered(m_expandedZylContact)) {
                m_expandedZylContact->setPropertyValue(kVisibilityExpandedKey, false, kViewProperties);
                CItem* const previous = item(m_expandedZylContact);
                previous->setExpanded(false);
                QList<CItem*> const children = previous->children();
                for (CItem* const child : children)
                    unregContact(dyn_cast<IContact>(child->link()));
            }
            m_expandedZylContact = zylContact;
        }
        m_expandedZylContact->setPropertyValue(kVisibilityExpandedKey, true, kViewProperties);
        // The contacts' entries hang on the merged contact's item.
        zylContactItem->makeGraphicsItem();
        zylContactItem->setExpanded(true);
        updateContactsInZylContact(zylContactItem);
        return;
    }
    zylContact->setPropertyValue(kVisibilityExpandedKey, false, kViewProperties);
    zylContactItem->setExpanded(false);
    // Collapsing a contact other than the tracked one leaves the tracking alone.
    if (zylContact == m_expandedZylContact)
        m_expandedZylContact = nullptr;
    // Copied because unregContact takes entries out of the child list while the loop runs.
    QList<CItem*> const children = zylContactItem->children();
    for (CItem* const child : children)
        unregContact(dyn_cast<IContact>(child->link()));
}

} // namespace NContactList
