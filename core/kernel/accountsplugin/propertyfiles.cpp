/*
 * Moves the properties and flags of the Zyl account, accounts, groups and Zyl contacts between the
 * live objects and one root node per kind. The roots wait in m_propertyRoots; a load or a skipped
 * load marks the kind in m_loadedProperties, and a save asserts that mark first, so loading comes
 * before saving. Saves go through a keep-in-step walk, run whole or in steps, except the Zyl
 * account's, which is written at once. A placed root that fails to load puts its kind into
 * m_refusedProperties until takeRefusedProperties() collects it. Zyl contacts can also be loaded
 * one at a time, through an index kept in the load walk.
 */
#include "cardnodes.h"
#include "loadwalk.h"
#include "nodefunctions.h"
#include "storageerrors.h"
#include "tags.h"
#include "zylaccountserailizator.h"

#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcontactgroup.h>

#include <QHash>
#include <QUuid>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <utility>

namespace NAccountsPlugins {

namespace {

// The root tag of each kind's file; none for the contacts, whose file is
// never used.
QString propertyRootTag(CZylAccountSerailizator::ObjectType a_type)
{
    switch (a_type) {
    case CZylAccountSerailizator::ZylAccountObject:
        return NTags::zylAccountTag;
    case CZylAccountSerailizator::AccountsObject:
        return NTags::accountsTag;
    case CZylAccountSerailizator::GroupsObject:
        return NTags::groupsTag;
    case CZylAccountSerailizator::ZylContactsObject:
        return NTags::zylContactsTag;
    case CZylAccountSerailizator::ContactsObject:
        break;
    }
    // The empty tag tells skipLoadProperties() to place no root.
    return QString();
}

// A kind with no placed root arrives here as null and is refused like a wrong tag; the loaders
// dereference the root right after this check.
void checkPropertyRoot(NSerialize::CNodePtr const& a_root, QString const& a_tag, char const* a_refusal)
{
    if (!a_root || a_root->tag() != a_tag)
        refuse(a_refusal);
}

std::wstring propertiesErrorPrefix(CZylAccountSerailizator::ObjectType a_type)
{
    return L"save properties for " + toString(a_type).toStdWString() + L"error:";
}

std::wstring loadPropertiesErrorPrefix(CZylAccountSerailizator::ObjectType a_type)
{
    return L"load properties for " + toString(a_type).toStdWString() + L"error:";
}

// Built once: a large list's load reads the Zyl contacts' items by the
// thousand.
wchar_t const* zylContactPropertiesErrorPrefix()
{
    // The static string lives on, so the pointer handed out stays valid between calls.
    static std::wstring const prefix = loadPropertiesErrorPrefix(CZylAccountSerailizator::ZylContactsObject);
    return prefix.c_str();
}

// The id of a Zyl contact's property item; null for another child.
QUuid zylContactItemId(NSerialize::CNodePtr const& a_child)
{
    // Text that is no UUID also ends as a null QUuid, so such an item is passed over just like one
    // without an id.
    QString const id = a_child && a_child->tag() == NTags::zylContactTag ? nodeId(a_child) : QString();
    return id.isEmpty() ? QUuid() : QUuid(id);
}

// The item children of a root with a non-empty id, in order.

QList<QPair<QString, NSerialize::CNodePtr>> propertyItems(NSerialize::CNodePtr const& a_root, QString const& a_tag)
{
    // Items repeating an id are all kept, so the later one in the file is loaded last, over the
    // earlier.
    QList<QPair<QString, NSerialize::CNodePtr>> items;
    for (NSerialize::CNodePtr const& child : *a_root) {
        if (!child || child->tag() != a_tag)
            continue;
        QString const id = nodeId(child);
        if (!id.isEmpty())
            items << qMakePair(id, child);
    }
    return items;
}

} // namespace

bool CZylAccountSerailizator::saveObjectProperties(Ptr<ISmartObject> const& a_object, CNodePtr const& a_node)
{
    countPropertyObject();
    bool changed = addTag(a_node, NTags::propertiesTag);
    // The call stands left of the || on purpose: with "changed || addTag(...)" a newly added
    // properties child would skip adding the flags child, and the lookup below would miss it. The
    // saves further down keep the same order.
    changed = addTag(a_node, NTags::flagsTag) || changed;
    CNodePtr properties = a_node->value(NTags::propertiesTag);
    CNodePtr flags = a_node->value(NTags::flagsTag);
    changed = a_object->saveProperties(m_serializeType, properties) || changed;
    return a_object->saveFlags(m_serializeType, flags) || changed;
}

void CZylAccountSerailizator::loadObjectProperties(CNodePtr const& a_node, Ptr<ISmartObject> const& a_object)
{
    // An item whose id matches no live object comes here with a null object and is passed over.
    if (!a_node || !a_object)
        return;
    a_object->loadProperties(a_node->value(NTags::propertiesTag), m_serializeType);
    a_object->loadFlags(a_node->value(NTags::flagsTag), m_serializeType);
}

bool CZylAccountSerailizator::saveProperties(ObjectType a_type)
{
    bool changed = false;
    auto const save = [&] {
        ZYL_ASSERT(m_loadedProperties.contains(a_type));
        // A null walk means the work is already done, or there is none, and beginKindProperties()
        // has set changed itself. The walk is destroyed at the end of this block, before
        // checkEndedWalk() runs.
        if (std::unique_ptr<CKeepInStepWalk> const walk = beginKindProperties(a_type, changed)) {
            keepWhole(*walk);
            walk->step(std::numeric_limits<size_t>::max());
            changed = walk->changed();
        }
        checkEndedWalk();
        // The key is the one savePropertiesStep() steps this kind under. Called first, so that it
        // runs even when changed is already true.
        changed = takeDroppedChange(kSaveSections + int(a_type)) || changed;
    };
    // A failed save answers false even if part of the tree was changed before the failure.
    return runLogged(save, propertiesErrorPrefix(a_type).c_str()) && changed;
}

CZylAccountSerailizator::SectionStep CZylAccountSerailizator::savePropertiesStep(ObjectType a_type)
{
    SectionStep step;
    auto const save = [&] {
        ZYL_ASSERT(m_loadedProperties.contains(a_type));
        // Keys apart from the list's sections.
        step = stepWalk(
            kSaveSections + int(a_type), [&](bool& a_changed) { return beginKindProperties(a_type, a_changed); });
    };
    // After a failure the step under way is dropped and a default SectionStep answered, not the
    // partly filled one.
    if (!runLogged(save, propertiesErrorPrefix(a_type).c_str())) {
        dropSectionStep();
        return SectionStep();
    }
    return step;
}

// Answers the walk that will do the save, or null when none is needed; a_changed carries a result
// only in the null case, otherwise the walk's changed() does. The walk's writer holds this, so the
// walk must not outlive the serializer.
std::unique_ptr<CKeepInStepWalk> CZylAccountSerailizator::beginKindProperties(ObjectType a_type, bool& a_changed)
{
    a_changed = false;
    dropKeptPack();
    CNodePtr const root = m_propertyRoots.value(a_type);
    auto const save
        = [this](auto const& a_item, CNodePtr const& a_node) { return saveObjectProperties(a_item.object, a_node); };
    switch (a_type) {
    case ZylAccountObject:
        LOG_INFO << L"Сохранить свойства zyl account";
        a_changed = saveObjectProperties(zylAccount(), root);
        return nullptr;
    case AccountsObject:
        LOG_INFO << L"Сохранить свойства всех аккаунтов";
        return std::make_unique<CKeepInStepWalk>(
            root, NTags::accountTag, sourceOf(zylAccount()->accountsIterator()), save, CKeepInStepWalk::IdOrder);
    case GroupsObject:
        LOG_INFO << L"Сохранить свойства всех групп";
        // The internal groups are asked for too: the walk removes nodes of no object, so leaving
        // them out would delete their saved properties.
        return std::make_unique<CKeepInStepWalk>(
            root, NTags::groupTag, sourceOf(zylAccount()->groupsIterator(true)), save, CKeepInStepWalk::IdOrder);
    case ZylContactsObject:
        // The Zyl contacts' list is long: walked whole only when the marks
        // do not tell which changed.
        return m_marks.anything ? zylContactPropertiesWalk(root) : markedZylContactPropertiesWalk(root);
    case ContactsObject:
        return nullptr;
    }
    return nullptr;
}

std::unique_ptr<CKeepInStepWalk> CZylAccountSerailizator::zylContactPropertiesWalk(CNodePtr const& a_root)
{
    LOG_INFO << L"Сохранить свойства всех зыл контактов";
    return std::make_unique<CKeepInStepWalk>(
        a_root, NTags::zylContactTag, sourceOf(zylAccount()->zylContacts()),
        [this](IdentifiedObject<IZylContact> const& a_zylContact, CNodePtr const& a_node) {
            return saveObjectProperties(a_zylContact.object, a_node);
        },
        CKeepInStepWalk::IdOrder);
}

// On failure the kind stays unmarked, but objects loaded before the failing item keep what they
// were given.
bool CZylAccountSerailizator::loadProperties(ObjectType a_type)
{
    CNodePtr const root = m_propertyRoots.value(a_type);
    if (!runLogged([&] { loadKindProperties(a_type, root); }, loadPropertiesErrorPrefix(a_type).c_str()))
        return false;
    m_loadedProperties.insert(a_type);
    return true;
}

bool CZylAccountSerailizator::loadPlacedProperties(ObjectType a_type)
{
    // True also covers having nothing to do: no root placed, or the kind loaded before. Only a
    // load tried and failed goes on to the refusal.
    if (!m_propertyRoots.contains(a_type) || m_loadedProperties.contains(a_type) || loadProperties(a_type))
        return true;
    m_refusedProperties.insert(a_type);
    return false;
}

QSet<CZylAccountSerailizator::ObjectType> CZylAccountSerailizator::takeRefusedProperties()
{
    // Emptied as it is read, so a refusal is handed out once.
    return std::exchange(m_refusedProperties, {});
}

void CZylAccountSerailizator::loadKindProperties(ObjectType a_type, CNodePtr const& a_root)
{
    switch (a_type) {
    case ZylAccountObject:
        LOG_TRACE << L"Load zyl account properties";
        checkPropertyRoot(a_root, NTags::zylAccountTag, "not zyl account node");
        loadObjectProperties(a_root, zylAccount());
        return;
    case AccountsObject:
        LOG_TRACE << L"Load accounts properties";
        checkPropertyRoot(a_root, NTags::accountsTag, "not accounts node");
        for (auto const& item : propertyItems(a_root, NTags::accountTag))
            loadObjectProperties(item.second, accountById(item.first));
        return;
    case GroupsObject:
        LOG_TRACE << L"Load groups properties";
        // Internal groups already loaded by loadPresentObjectsProperties() are left out, so that
        // their items are not applied a second time.
        loadGroupProperties(a_root, !m_internalGroupPropertiesLoaded);
        return;
    case ZylContactsObject:
        LOG_TRACE << L"Load zyl contacts properties";
        checkPropertyRoot(a_root, NTags::zylContactsTag, "not zyl contacts node");
        // Walked directly, without the list of pairs propertyItems() would build for every
        // contact.
        for (CNodePtr const& child : *a_root) {
            QUuid const id = zylContactItemId(child);
            if (!id.isNull())
                loadObjectProperties(child, zylContactById(id));
        }
        return;
    case ContactsObject:
        return;
    }
}

// Every group has a node, the internal ones too, so every group is looked
// up: the ordinary group of an id first.
void CZylAccountSerailizator::loadGroupProperties(CNodePtr const& a_root, bool a_withInternal)
{
    checkPropertyRoot(a_root, NTags::groupsTag, "not groups node");
    QHash<QString, Ptr<IZylContactGroup>> everyGroup;
    for (Ptr<IIterator<IZylContactGroup>> it = zylAccount()->groupsIterator(a_withInternal); it->isValid(); it->next())
        everyGroup.insert(it->value()->id(), it->value());
    for (auto const& item : propertyItems(a_root, NTags::groupTag)) {
        Ptr<IZylContactGroup> const group = groupById(item.first);
        // An id in neither place gives null, which loadObjectProperties() passes over.
        loadObjectProperties(item.second, group ? group : everyGroup.value(item.first));
    }
}

// Loads what can be loaded before the other objects exist: the Zyl account whole, and the groups
// present now, internal ones included. The groups are not marked loaded, so a later
// loadProperties() still runs for them, then with a_withInternal false. Other kinds are left
// alone.
void CZylAccountSerailizator::loadPresentObjectsProperties(ObjectType a_type)
{
    if (a_type == ZylAccountObject) {
        loadPlacedProperties(a_type);
        return;
    }
    if (a_type != GroupsObject || !m_propertyRoots.contains(a_type) || m_loadedProperties.contains(a_type))
        return;
    if (runLogged([&] { loadGroupProperties(m_propertyRoots.value(a_type), true); },
            loadPropertiesErrorPrefix(a_type).c_str()))
        m_internalGroupPropertiesLoaded = true;
    else
        m_refusedProperties.insert(a_type);
}

// The root for loading Zyl contacts one by one, or null when there is none, it was loaded already,
// or it is refused. The tag is checked here once, as the per-item readers below do not look at it.
NSerialize::CNodePtr CZylAccountSerailizator::placedZylContactProperties()
{
    if (!m_propertyRoots.contains(ZylContactsObject) || m_loadedProperties.contains(ZylContactsObject))
        return nullptr;
    CNodePtr const root = m_propertyRoots.value(ZylContactsObject);
    auto const check = [&] { checkPropertyRoot(root, NTags::zylContactsTag, "not zyl contacts node"); };
    if (runLogged(check, loadPropertiesErrorPrefix(ZylContactsObject).c_str()))
        return root;
    m_refusedProperties.insert(ZylContactsObject);
    return nullptr;
}

// Stores the child's position, not its node, so the list must keep its order until the contacts
// are loaded. Items at 3 and 7 with one id give two entries under that id.
void CZylAccountSerailizator::indexZylContactProperties(LoadWalk& a_walk, int a_at)
{
    QUuid id;
    auto const read = [&] { id = zylContactItemId(a_walk.lists[LoadWalk::ZylContactProperties]->at(a_at)); };
    if (!runLogged(read, zylContactPropertiesErrorPrefix()))
        refuseZylContactProperties(a_walk);
    else if (!id.isNull())
        a_walk.zylContactProperties.insert(id, a_at);
}

void CZylAccountSerailizator::loadMadeZylContactProperties(Ptr<IZylContact> const& a_zylContact, QUuid const& a_id)
{
    // Also the way out after a refusal, which resets the list: contacts made later load nothing.
    if (!m_loadWalk || !m_loadWalk->lists[LoadWalk::ZylContactProperties])
        return;
    LoadWalk& walk = *m_loadWalk;
    CNodePtr const root = walk.lists[LoadWalk::ZylContactProperties];
    QVarLengthArray<int, 2> items;
    for (auto it = walk.zylContactProperties.constFind(a_id);
         it != walk.zylContactProperties.cend() && it.key() == a_id; ++it)
        items.append(it.value());
    if (items.isEmpty())
        return;
    // The hash gives the latest first.
    auto const load = [&] {
        // Positions 3 and 7 were gathered as 7, 3; going backwards loads 3 and then 7, so the
        // later item wins, as in a whole load.
        for (auto it = items.crbegin(); it != items.crend(); ++it) {
            loadObjectProperties(root->at(*it), a_zylContact);
            // Packed again once read, so that a long list does not end up with every item held as
            // nodes.
            root->at(*it)->pack();
        }
    };
    if (!runLogged(load, zylContactPropertiesErrorPrefix()))
        refuseZylContactProperties(walk);
}

// One failing item ends the reading for the whole kind. The index goes with the list, since its
// positions mean nothing without it.
void CZylAccountSerailizator::refuseZylContactProperties(LoadWalk& a_walk)
{
    m_refusedProperties.insert(ZylContactsObject);
    a_walk.lists[LoadWalk::ZylContactProperties].reset();
    a_walk.zylContactProperties.clear();
}

// Marks the kind loaded without reading anything and gives it an empty root, replacing any placed
// before. A later save then passes its assertion and fills the root from the live objects.
// Contacts get the mark alone.
void CZylAccountSerailizator::skipLoadProperties(ObjectType a_type)
{
    m_loadedProperties.insert(a_type);
    QString const tag = propertyRootTag(a_type);
    if (!tag.isEmpty())
        m_propertyRoots.insert(a_type, std::make_shared<NSerialize::CNode>(tag, QString()));
}

} // namespace NAccountsPlugins
