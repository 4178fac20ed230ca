#include "model.h"

#include "comparators.h"
#include "items/contactitem.h"
#include "items/groupitem.h"
#include "items/item.h"
#include "items/separatoritem.h"
#include "items/zylcontactitem.h"
#include "kernellists.h"

#include <weftline/application/first_show.h>
#include <weftline/application/process_end.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <weftline/smartobject/propertiescontainer.h>
#include <zyl/controls/zylmenu.h>
#include <zyl/kernel/izylcore.h>

#include <QGraphicsScene>
#include <QSet>
#include <QTimeLine>

#include <algorithm>
#include <limits>
#include <utility>

namespace NContactList {

namespace {
constexpr int kModelTimeLineMs = 250;
constexpr int kModelTimeLineFrames = 50;

// Asked only of an entry whose contact a pass's members lack: one that
// joined the group after the pass took them stays.
bool isInGroup(Ptr<IZylContact> const& a_zylContact, Ptr<IZylContactGroup> const& a_group)
{
    for (Ptr<IIterator<IZylContactGroup>> it = a_zylContact->groups(); it && it->isValid(); it->next()) {
        if (it->value() == a_group)
            return true;
    }
    return false;
}
} // namespace

CModel::CModel(
    Ptr<IZylAccount> const& a_account, QGraphicsScene* a_scene, QObject* a_parent, Ptr<IPlugin> const& a_plugin)
    : QObject(a_parent)
    , CopyLogger(a_plugin.get())
    , CWrapperPtr(a_plugin->core())
    , m_totalHeight(0)
    , m_account(a_account)
    , m_offlinesVisible(true)
    , m_groupsMode(-1)
    , m_emptyGroupsVisible(true)
    , m_sortingByName(false)
    , m_viewType(FullView)
    , m_root(nullptr)
    , m_scene(a_scene)
    , m_offlineSeparator(nullptr)
    , m_onlineSeparator(nullptr)
    , m_cachedItemWidth(0)
    , m_columnsCount(1)
    , m_contextMenu(nullptr)
    , m_timeLine(new QTimeLine(kModelTimeLineMs, this))
    , m_deferredTimerId(-1)
    , m_deferredPassDepth(0)
    , m_needsFilter(false)
    , m_needsSort(false)
    , m_groupsSorted(false)
    , m_visibilityPass(0)
    , m_passesRun(0)
{
    tags()->set_tag(L"object", L"CModel");
    m_account->properties(kViewProperties).setSerializable(true, true);
    m_timeLine->setFrameRange(0, kModelTimeLineFrames);
    ZYL_ASSERT(connect(m_timeLine, &QTimeLine::finished, this, &CModel::animationFinished));
    m_root = new CItem(this, m_account);
    connectSignalsForScene();
    correctSceneRect();
}

CModel::~CModel()
{
    // The views paint again.
    stopFilterPass();
    stopDeferredPass();
    delete m_contextMenu;
    m_contextMenu = nullptr;
    delete m_root;
    m_root = nullptr;
    qDeleteAll(std::exchange(m_discarded, {}));
    // A list that goes before it came to rest holds nothing back.
    firstShow::shown();
}

void CModel::leaveToProcessEnd()
{
    m_leftToProcessEnd = true;
    stopFilterPass();
    stopDeferredPass();
    if (m_deferredTimerId != -1) {
        killTimer(m_deferredTimerId);
        m_deferredTimerId = -1;
    }
    m_timeLine->stop();
    delete m_contextMenu;
    m_contextMenu = nullptr;
    QObject::disconnect(m_account->getQObject(), nullptr, this, nullptr);
    disconnect(m_scrolling);
    firstShow::shown();
    releaseCores();
    setParent(nullptr);
    processEnd::keepUnfreed(std::shared_ptr<CModel const>(this));
}

bool CModel::isRegistered(Ptr<ISmartObject> const& a_object, CItem* a_parent) const
{
    if (!a_object)
        return false;
    if (!a_parent)
        return m_registry.contains(a_object);
    return m_registry.find(a_object, [a_parent](CItem* a_item) { return a_item->parent() == a_parent; }) != nullptr;
}

QList<CItem*> CModel::items(Ptr<ISmartObject> const& a_object) const
{
    if (!m_registry.contains(a_object))
        ZYL_ASSERT_FAIL("false");
    return m_registry.items(a_object);
}

CItem* CModel::item(Ptr<ISmartObject> const& a_object) const
{
    CItem* const first = m_registry.first(a_object);
    if (!first)
        ZYL_ASSERT_FAIL("false");
    return first;
}

QList<CItem*> CModel::itemsUnder(Ptr<ISmartObject> const& a_object, CItem* a_parent) const
{
    QList<CItem*> found;
    if (!isRegistered(a_object))
        return found;
    for (CItem* const item : m_registry.items(a_object)) {
        if (item->parent() == a_parent)
            found.append(item);
    }
    return found;
}

CItem* CModel::topLevelItem(Ptr<IZylContactGroup> const& a_group) const
{
    // Asked for each of thousands of contacts: one look-up, no list.
    if (!a_group)
        return nullptr;
    CItem* const root = m_root;
    return m_registry.find(a_group, [root](CItem* a_item) { return a_item->parent() == root; });
}

void CModel::addItem(CItem* a_item)
{
    m_registry.add(a_item);
    restartFilterPass();
}

void CModel::removeItem(CItem* a_item)
{
    restartFilterPass();
    m_animatedItems.remove(a_item);
    m_registry.remove(a_item);
}

QList<Ptr<IZylContactGroup>> CModel::userGroups() const
{
    return kernelList(m_account->groupsIterator(false));
}

void CModel::registerGroup(ZylContactGroupPtr a_group)
{
    if (!a_group)
        return;
    if (m_groupsMode == 0 && !a_group->isIncoming())
        return;
    if (isRegistered(a_group))
        return;
    LOG_INFO << L"Регистрируем группу " << a_group->caption().toStdWString();
    if (m_groupsSorted) {
        m_root->addChild(new CGroupItem(this, a_group));
        resortTree();
        deferredArrange();
        return;
    }
    if (!hasOrder(a_group)) {
        QList<CItem*> const& children = m_root->children();
        CItem* taken = children.isEmpty() ? nullptr : children.last();
        auto const* const last = qobject_cast<CGroupItem*>(taken);
        if (last && last->group()->isIncoming() && children.size() > 1)
            taken = children.at(children.size() - 2);
        auto const* const group = qobject_cast<CGroupItem*>(taken);
        setOrder(a_group, group ? order(group->group()) + 1.0 : 0.0);
    }
    m_root->addChild(new CGroupItem(this, a_group));
    deferredRefresh();
}

void CModel::unregGroup(ZylContactGroupPtr a_group)
{
    if (!isRegistered(a_group))
        return;
    LOG_TRACE << L"Удаляем регистрацию группы " << a_group->caption().toStdWString();
    CItem* const item = this->item(a_group);
    if (CItem* const parent = item->parent())
        parent->removeChild(item);
    // Its entries go apart, to be deleted a slice a turn.
    while (!item->children().isEmpty()) {
        CItem* const entry = item->children().last();
        item->removeChild(entry);
        discard(entry);
    }
    discard(item);
    deferredArrange();
}

void CModel::registerZylContact(ZylContactPtr a_zylContact, CItem* a_parent)
{
    if (addZylContactItem(a_zylContact, a_parent))
        deferredRefresh();
}

CZylContactItem* CModel::addZylContactItem(Ptr<IZylContact> const& a_zylContact, CItem* a_parent)
{
    ZYL_ASSERT(a_parent);
    if (!a_zylContact || isRegistered(a_zylContact, a_parent))
        return nullptr;
    auto* const item = new CZylContactItem(this, a_zylContact);
    LOG_INFO << L"Регистрируем zyl контакт " << a_zylContact->caption().toStdWString();
    a_parent->addChild(item);
    // The item took its stored expansion when it was made.
    if (item->isExpanded())
        setExpanded(item, false);
    item->setVisible(isItemVisible(item));
    followFilterHits(item, false);
    return item;
}

void CModel::unregZylContact(ZylContactPtr a_zylContact, CItem* a_parent)
{
    if (!isRegistered(a_zylContact))
        return;
    CItem* const first = item(a_zylContact);
    if (first->isExpanded())
        setExpanded(first, false);
    LOG_TRACE << L"Удаляем регистрацию контакта, к сожалению какой именно контак удалился не знаем ";
    bool const chosen = m_selection.contains(a_zylContact);
    for (CItem* const item : items(a_zylContact)) {
        if (a_parent && item->parent() != a_parent)
            continue;
        CItem* const parent = item->parent();
        ZYL_ASSERT(parent && "zylContactParentItem");
        bool const wasHit = objectVisibility(item);
        parent->removeChild(item);
        discard(item);
        followFilterHitRemoved(parent, wasHit);
    }
    if (chosen)
        keepChosenOnEntryLeft(a_zylContact);
    deferredArrange();
}

void CModel::registerContact(ContactPtr a_contact, CItem* a_parent)
{
    if (!a_contact || isRegistered(a_contact, a_parent) || !isVisible(a_contact))
        return;
    a_parent->addChild(new CContactItem(this, a_contact));
    // It takes its place among its Zyl contact's own: a refresh would
    // filter and sort the whole list for it.
    sortContactsOf(a_parent);
    deferredArrange();
}

void CModel::unregContact(ContactPtr a_contact)
{
    if (!isRegistered(a_contact))
        return;
    CItem* const item = this->item(a_contact);
    CItem* const parent = item->parent();
    ZYL_ASSERT(parent && "contactParentItem");
    parent->removeChild(item);
    discard(item);
    deferredArrange();
}

void CModel::discard(CItem* a_item)
{
    a_item->retire();
    // The menu of a gone entry commands nothing.
    if (m_objectMenuRequestedFor && m_objectMenuRequestedFor->isRetired())
        m_objectMenuRequestedFor = nullptr;
    m_discarded.append(a_item);
    if (m_discarded.size() == 1)
        QMetaObject::invokeMethod(this, &CModel::deleteDiscarded, Qt::QueuedConnection);
}

void CModel::deleteDiscarded()
{
    if (m_leftToProcessEnd)
        return;
    // A group's thousands of entries are a slice's deletions a turn.
    for (int deleted = 0; deleted < kGroupPassSliceMembers && !m_discarded.isEmpty(); ++deleted)
        delete m_discarded.takeLast();
    if (!m_discarded.isEmpty())
        QMetaObject::invokeMethod(this, &CModel::deleteDiscarded, Qt::QueuedConnection);
}

void CModel::registerSeparators()
{
    ZYL_ASSERT(!isGroupsVisible());
    LOG_INFO << L"Регистрируем сепараторы";
    m_root->addChild(new CSeparatorItem(this, CSeparatorItem::Online));
    auto* const offline = new CSeparatorItem(this, CSeparatorItem::Offline);
    m_root->addChild(offline);
    offline->setVisible(m_offlinesVisible);
    m_root->addChild(new CSeparatorItem(this, CSeparatorItem::NotInList));
}

void CModel::onZylAccountUpdateGroups()
{
    // A group the list keeps no order for takes the next one as it
    // registers: by caption, since the account's groups come in no stable
    // order, and the list would differ from run to run.
    QList<Ptr<IZylContactGroup>> groups = userGroups();
    std::stable_sort(groups.begin(), groups.end(), CGroupComp(this, false));
    for (Ptr<IZylContactGroup> const& group : groups)
        registerGroup(group);
    QList<Ptr<IZylContactGroup>> gone;
    for (CItem* const child : m_root->children()) {
        auto const* const groupItem = qobject_cast<CGroupItem*>(child);
        if (groupItem && !groupItem->group()->isInContactList())
            gone.append(groupItem->group());
    }
    for (Ptr<IZylContactGroup> const& group : gone)
        unregGroup(group);
}

void CModel::onZylAccountUpdateContacts()
{
    for (Ptr<IZylContact> const& zylContact : kernelList(m_account->zylContacts())) {
        CItem* const place = findSuitableSeparator(zylContact, {});
        if (!place)
            continue;
        if (isRegistered(zylContact)) {
            CItem* const parent = item(zylContact)->parent();
            if (parent != place) {
                unregZylContact(zylContact, parent);
                registerZylContact(zylContact, place);
            }
        } else {
            registerZylContact(zylContact, place);
        }
    }
    QList<Ptr<IZylContact>> gone;
    for (CItem* const top : m_root->children()) {
        for (CItem* const child : top->children()) {
            Ptr<IZylContact> const zylContact = dyn_cast<IZylContact>(child->link());
            if (!zylContact || zylContact->isInContactList() || gone.contains(zylContact))
                continue;
            bool incoming = false;
            for (Ptr<IZylContactGroup> const& group : kernelList(zylContact->groups()))
                incoming = incoming || group->isIncoming();
            if (!incoming)
                gone.append(zylContact);
        }
    }
    for (Ptr<IZylContact> const& zylContact : gone)
        unregZylContact(zylContact);
}

void CModel::updateZylContactsInGroup(CGroupItem* a_groupItem)
{
    GroupPass pass;
    int budget = std::numeric_limits<int>::max();
    continueGroupPass(a_groupItem, pass, budget);
}

bool CModel::continueGroupPass(CGroupItem* a_groupItem, GroupPass& a_pass, int& a_budget)
{
    // One pass over the group: its entries are checked against its members
    // as a set, not each against its contact's own list of groups. The
    // snapshot is walked straight from the kernel's iterator: a copy of it
    // would be one more allocation per member.
    if (!a_pass.members) {
        a_pass.members = a_groupItem->group()->zylContactsIterator();
        a_pass.walked.clear();
        a_pass.walked.reserve(a_pass.members->count());
    }
    int walked = 0;
    for (; walked < a_budget && a_pass.members->isValid(); a_pass.members->next(), ++walked) {
        Ptr<IZylContact> const zylContact = a_pass.members->value();
        a_pass.walked.insert(zylContact.get());
        if (CZylContactItem* const item = addZylContactItem(zylContact, a_groupItem))
            placeJoinedEntry(a_groupItem, item, a_pass);
    }
    m_frameCalls.groupPassMembers += walked;
    a_budget -= walked;
    if (a_pass.members->isValid())
        return false;
    // The entries are looked at once, after the walk, so that none it
    // registered counts as gone; a member that left while the pass walked
    // has asked for the next one.
    if (!a_pass.checked) {
        a_pass.checked = true;
        for (CItem* const child : a_groupItem->children()) {
            Ptr<IZylContact> const zylContact = itemObjectAs<IZylContact>(child);
            if (zylContact && !a_pass.walked.contains(zylContact.get()))
                a_pass.gone.append(zylContact);
        }
    }
    // Taken out a slice a turn too: a rename empties the old group while its
    // pass walks it. A contact that joined after the snapshot stays.
    for (; a_budget > 0 && !a_pass.gone.isEmpty(); --a_budget) {
        Ptr<IZylContact> const zylContact = a_pass.gone.takeLast();
        if (!isInGroup(zylContact, a_groupItem->group()))
            unregZylContact(zylContact, a_groupItem);
    }
    if (!a_pass.gone.isEmpty())
        return false;
    a_pass = {};
    return true;
}

// A contact moved here takes its place among the others, which the last
// sort left ordered: a refresh would filter and sort the whole list for it.
// A pending sort orders these too, and many new ones are left to a refresh.
void CModel::placeJoinedEntry(CGroupItem* a_groupItem, CZylContactItem* a_item, GroupPass& a_pass)
{
    if (++a_pass.joined > kPlacedByKeyAtMost || m_needsSort) {
        deferredRefresh();
        return;
    }
    a_groupItem->placeChildByKey(a_item, &CZylContactComp::keyOf, CZylContactComp());
    deferredArrange();
}

void CModel::queueGroupPass(CGroupItem* a_groupItem)
{
    m_groupPassQueue.append(a_groupItem);
    postGroupPasses();
}

void CModel::dropGroupPass(CGroupItem* a_groupItem)
{
    m_groupPassQueue.removeOne(a_groupItem);
}

void CModel::postGroupPasses()
{
    if (m_groupPassesPosted || m_groupPassQueue.isEmpty())
        return;
    m_groupPassesPosted = true;
    QMetaObject::invokeMethod(this, &CModel::runGroupPasses, Qt::QueuedConnection);
}

void CModel::runGroupPasses()
{
    m_groupPassesPosted = false;
    if (m_leftToProcessEnd)
        return;
    // Each group once a turn at most: a pass that ends with more asked for
    // starts its next after the reports of this turn, behind the others.
    int budget = kGroupPassSliceMembers;
    for (int left = m_groupPassQueue.size(); left > 0 && budget > 0 && !m_groupPassQueue.isEmpty(); --left) {
        CGroupItem* const groupItem = m_groupPassQueue.takeFirst();
        if (groupItem->continueUpdate(budget))
            continue;
        if (budget > 0)
            m_groupPassQueue.append(groupItem);
        else
            m_groupPassQueue.prepend(groupItem);
    }
    postGroupPasses();
}

void CModel::noteOpeningPass(bool a_running)
{
    m_groupsInOpeningPass += a_running ? 1 : -1;
    // A layout asked for before the passes began waits for them too: its
    // timer ran on and laid the list out on their first slices.
    if (a_running && m_groupsInOpeningPass == 1 && m_deferredTimerId != -1) {
        killTimer(m_deferredTimerId);
        m_deferredTimerId = -1;
    }
    if (m_groupsInOpeningPass == 0)
        restartDeferredTimer();
}

void CModel::updateContactsInZylContact(CZylContactItem* a_zylContactItem)
{
    Ptr<IZylContact> const zylContact = a_zylContactItem->zylContact();
    QList<Ptr<IContact>> const contacts = kernelList(zylContact->contactsIterator());
    for (Ptr<IContact> const& contact : contacts)
        registerContact(contact, a_zylContactItem);
    QList<Ptr<IContact>> gone;
    QList<CItem*> const children = a_zylContactItem->children();
    for (CItem* const child : children) {
        Ptr<IContact> const contact = dyn_cast<IContact>(child->link());
        if (contact && !contacts.contains(contact))
            gone.append(contact);
    }
    for (Ptr<IContact> const& contact : gone)
        unregContact(contact);
}

void CModel::refreshZylContactStatus(ZylContactPtr a_zylContact)
{
    if (!a_zylContact)
        return;
    // No list of the items: the deferred pass asks this for every contact.
    if (CItem* const first = m_registry.first(a_zylContact)) {
        if (!isGroupsVisible()) {
            CItem* const parent = first->parent();
            CItem* const place = findSuitableSeparator(a_zylContact, {});
            if (parent && place && place != parent) {
                parent->removeChild(first);
                place->addChild(first);
            }
        }
        m_registry.forEachItem(a_zylContact, [this](CItem* a_item) {
            // Only a filter asks for the folded texts; once read, the Zyl
            // contact's own signals read them again when its protocol
            // contacts change.
            if (auto* const zylContactItem = a_item->asZylContactItem())
                zylContactItem->refreshFilterKeys(!m_nameFilter.isEmpty());
            // An item being built is placed and shown by addChild.
            if (a_item->parent())
                a_item->setVisible(isItemVisible(a_item));
        });
        // Its visibility is set: only its place among the others may have
        // changed, which a refresh would find by filtering and sorting the
        // whole list.
        deferredPlaceByKey(a_zylContact);
        return;
    }
    if (isGroupsVisible()) {
        for (Ptr<IZylContactGroup> const& group : kernelList(a_zylContact->groups())) {
            // The group's pass brings it: a pass of its own for each of
            // thousands of contacts new to a group was the group's size
            // squared.
            if (auto* const groupItem = qobject_cast<CGroupItem*>(topLevelItem(group)))
                groupItem->requestPass();
        }
    } else {
        onZylAccountUpdateContacts();
    }
    deferredRefresh();
}

void CModel::clearTree()
{
    delete m_root;
    m_onlineSeparator = nullptr;
    m_offlineSeparator = nullptr;
    m_root = new CItem(this, m_account);
}

void CModel::rebuildTree()
{
    QList<Ptr<ISmartObject>> const selection = m_selection;
    clearTree();
    if (m_groupsMode == 0)
        buildGroupsHidden();
    else if (m_groupsMode != -1)
        buildGroupsShown();
    m_selection = selection;
    refresh();
    actualizeSelection();
}

void CModel::refresh()
{
    if (m_deferredTimerId != -1) {
        killTimer(m_deferredTimerId);
        m_deferredTimerId = -1;
    }
    m_keyChanged.clear();
    sortTree();
    arrange();
}

void CModel::setOrder(Ptr<ISmartObject> const& a_object, double a_order)
{
    a_object->setPropertyValue(QStringLiteral("order"), a_order, kViewProperties);
}

double CModel::order(Ptr<ISmartObject> const& a_object) const
{
    return a_object->propertyValue(QStringLiteral("order"), kViewProperties).toDouble();
}

bool CModel::hasOrder(Ptr<ISmartObject> const& a_object) const
{
    return !a_object->propertyValue(QStringLiteral("order"), kViewProperties).isNull();
}

void CModel::correctGroupsOrders()
{
    QList<CItem*> const children = m_root->children();
    for (int i = 0; i < children.size(); ++i) {
        if (auto const* const groupItem = qobject_cast<CGroupItem*>(children.at(i)))
            setOrder(groupItem->group(), i);
    }
}

} // namespace NContactList
