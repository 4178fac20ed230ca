/*
 * Moves the properties and flags of the account, groups and contacts between the live objects and
 * the node trees in m_propertyRoots, one root for each kind. A kind has to be loaded, or skipped
 * with skipLoadProperties, before it is saved; m_loadedProperties records that. Saving walks the
 * live objects in step with the item nodes, while loading goes through the nodes and looks each
 * object up by id. Both can run whole or in slices, and failures inside runLogged come back as a
 * result value. The contacts kind has no tree, and its steps do nothing.
 */
#include "cardnodes.h"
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

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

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
    return QString();
}

// A root that was never set is refused like one with the wrong tag. The refusal is raised inside
// runLogged, so it makes the load fail.
void checkPropertyRoot(NSerialize::CNodePtr const& a_root, QString const& a_tag, char const* a_refusal)
{
    if (!a_root || a_root->tag() != a_tag)
        refuse(a_refusal);
}

// The item children of a root with a non-empty id, in order.
std::wstring propertiesErrorPrefix(CZylAccountSerailizator::ObjectType a_type)
{
    return L"save properties for " + toString(a_type).toStdWString() + L"error:";
}

// Pairs each usable item node with its id; null children, other tags and items without an id are
// passed over.
QList<QPair<QString, NSerialize::CNodePtr>> propertyItems(NSerialize::CNodePtr const& a_root, QString const& a_tag)
{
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

// Writes one object's properties and flags into its node; true when anything in the node changed.
bool CZylAccountSerailizator::saveObjectProperties(Ptr<ISmartObject> const& a_object, CNodePtr const& a_node)
{
    bool changed = addTag(a_node, NTags::propertiesTag);
    // The call stands before "|| changed", here and below, so that it runs even when a change is
    // already known; the other way round it would be short-circuited and the flags not saved.
    changed = addTag(a_node, NTags::flagsTag) || changed;
    CNodePtr properties = a_node->value(NTags::propertiesTag);
    CNodePtr flags = a_node->value(NTags::flagsTag);
    changed = a_object->saveProperties(m_serializeType, properties) || changed;
    return a_object->saveFlags(m_serializeType, flags) || changed;
}

// A null node or object is accepted, so callers can pass a failed lookup straight in: a node whose
// object is gone is simply ignored.
void CZylAccountSerailizator::loadObjectProperties(CNodePtr const& a_node, Ptr<ISmartObject> const& a_object)
{
    if (!a_node || !a_object)
        return;
    a_object->loadProperties(a_node->value(NTags::propertiesTag), m_serializeType);
    a_object->loadFlags(a_node->value(NTags::flagsTag), m_serializeType);
}

// Saves the whole kind at once. True means both saved and changed, so false does not tell a
// failure from a save with nothing new.
bool CZylAccountSerailizator::saveProperties(ObjectType a_type)
{
    bool changed = false;
    auto const save = [&] {
        // Objects that have not yet received their stored properties would otherwise be saved over
        // them.
        ZYL_ASSERT(m_loadedProperties.contains(a_type));
        // Without a walk, beginKindProperties has already done the work and set changed itself.
        if (std::unique_ptr<CKeepInStepWalk> const walk = beginKindProperties(a_type, changed)) {
            walk->step(std::numeric_limits<size_t>::max());
            changed = walk->changed();
        }
        changed = takeDroppedChange(kSaveSections + int(a_type)) || changed;
    };
    return runLogged(save, propertiesErrorPrefix(a_type).c_str()) && changed;
}

// The same save in slices, to be called repeatedly. A failure drops the step under way and gives a
// default SectionStep.
CZylAccountSerailizator::SectionStep CZylAccountSerailizator::savePropertiesStep(ObjectType a_type)
{
    SectionStep step;
    auto const save = [&] {
        ZYL_ASSERT(m_loadedProperties.contains(a_type));
        // Keys apart from the list's sections.
        step = stepWalk(
            kSaveSections + int(a_type), [&](bool& a_changed) { return beginKindProperties(a_type, a_changed); });
    };
    if (!runLogged(save, propertiesErrorPrefix(a_type).c_str())) {
        dropSectionStep();
        return SectionStep();
    }
    return step;
}

// Either finishes the kind here, returning null with the outcome in a_changed, or returns a walk
// that has not started and leaves a_changed false. The walk's callback holds this, so it must not
// outlive the serializer.
std::unique_ptr<CKeepInStepWalk> CZylAccountSerailizator::beginKindProperties(ObjectType a_type, bool& a_changed)
{
    a_changed = false;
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
        // With true the internal groups are included, matching the lookup in loadKindProperties.
        return std::make_unique<CKeepInStepWalk>(
            root, NTags::groupTag, sourceOf(zylAccount()->groupsIterator(true)), save, CKeepInStepWalk::IdOrder);
    case ZylContactsObject:
        LOG_INFO << L"Сохранить свойства всех зыл контактов";
        return std::make_unique<CKeepInStepWalk>(
            root, NTags::zylContactTag, sourceOf(zylAccount()->zylContacts()), save, CKeepInStepWalk::IdOrder);
    case ContactsObject:
        return nullptr;
    }
    return nullptr;
}

bool CZylAccountSerailizator::loadProperties(ObjectType a_type)
{
    CNodePtr const root = m_propertyRoots.value(a_type);
    std::wstring const prefix = L"load properties for " + toString(a_type).toStdWString() + L"error:";
    if (!runLogged([&] { loadKindProperties(a_type, root); }, prefix.c_str()))
        return false;
    // Marked only after success; a kind that failed to load still fails the assertion on saving.
    m_loadedProperties.insert(a_type);
    return true;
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
    case GroupsObject: {
        LOG_TRACE << L"Load groups properties";
        checkPropertyRoot(a_root, NTags::groupsTag, "not groups node");
        // Every group has a node, the internal ones too, so every group is
        // looked up: the ordinary group of an id first.
        QHash<QString, Ptr<IZylContactGroup>> everyGroup;
        for (Ptr<IIterator<IZylContactGroup>> it = zylAccount()->groupsIterator(true); it->isValid(); it->next())
            everyGroup.insert(it->value()->id(), it->value());
        // groupById is asked first, and everyGroup serves only the ids it does not find. An id
        // found in neither gives null, which loadObjectProperties ignores.
        for (auto const& item : propertyItems(a_root, NTags::groupTag)) {
            Ptr<IZylContactGroup> group = groupById(item.first);
            loadObjectProperties(item.second, group ? group : everyGroup.value(item.first));
        }
        return;
    }
    case ZylContactsObject: {
        LOG_TRACE << L"Load zyl contacts properties";
        checkPropertyRoot(a_root, NTags::zylContactsTag, "not zyl contacts node");
        // A local cursor with no limit on count or time, so one call reaches the end and
        // m_propertiesNext is untouched.
        int next = 0;
        loadZylContactProperties(a_root, next, std::numeric_limits<size_t>::max(), QDeadlineTimer::Forever);
        return;
    }
    case ContactsObject:
        return;
    }
}

// Only Zyl contacts are loaded in slices; the other kinds finish in a single step. More asks the
// caller to call again, and m_propertiesNext remembers where to go on.
CZylAccountSerailizator::LoadStep CZylAccountSerailizator::loadPropertiesStep(ObjectType a_type)
{
    if (a_type != ZylContactsObject)
        return loadProperties(a_type) ? LoadStep::Done : LoadStep::Failed;
    CNodePtr const root = m_propertyRoots.value(a_type);
    std::wstring const prefix = L"load properties for " + toString(a_type).toStdWString() + L"error:";
    bool done = false;
    bool const read = runLogged(
        [&] {
            // The root is checked once, when the cursor stands at the start.
            if (m_propertiesNext == 0) {
                LOG_TRACE << L"Load zyl contacts properties";
                checkPropertyRoot(root, NTags::zylContactsTag, "not zyl contacts node");
            }
            done = loadZylContactProperties(
                root, m_propertiesNext, kSaveSlice, QDeadlineTimer(kSaveSliceTime, Qt::PreciseTimer));
        },
        prefix.c_str());
    // Reset at the end and on failure alike, so that the next load begins with the first child.
    if (!read || done)
        m_propertiesNext = 0;
    if (!read)
        return LoadStep::Failed;
    if (!done)
        return LoadStep::More;
    // Not before the last slice: until then part of the objects lack their stored properties.
    m_loadedProperties.insert(a_type);
    return LoadStep::Done;
}

// Reads from a_next on and returns true once the last child is done. Skipped children count
// towards a_objects too. With five children and a limit of 2, successive calls cover 0-1, 2-3 and
// 4, returning false, false and true.
bool CZylAccountSerailizator::loadZylContactProperties(
    CNodePtr const& a_root, int& a_next, size_t a_objects, QDeadlineTimer const& a_deadline)
{
    for (size_t read = 0; a_next < a_root->size(); ++a_next, ++read) {
        // The deadline counts only after the first child, so a call that starts late still moves
        // on by one.
        if (read == a_objects || (read > 0 && a_deadline.hasExpired()))
            return false;
        CNodePtr const& child = a_root->at(a_next);
        QString const id = child && child->tag() == NTags::zylContactTag ? nodeId(child) : QString();
        if (id.isEmpty())
            continue;
        QUuid const uuid(id);
        // A malformed id gives a null QUuid and is not looked up.
        if (!uuid.isNull())
            loadObjectProperties(child, zylContactById(uuid));
        child->pack();
    }
    return true;
}

// Stands in for a load when there is nothing to read: the kind counts as loaded, so saving is
// allowed, and starts from an empty root that replaces any earlier one. The contacts kind has no
// tag and gets no root.
void CZylAccountSerailizator::skipLoadProperties(ObjectType a_type)
{
    m_loadedProperties.insert(a_type);
    QString const tag = propertyRootTag(a_type);
    if (!tag.isEmpty())
        m_propertyRoots.insert(a_type, std::make_shared<NSerialize::CNode>(tag, QString()));
}

} // namespace NAccountsPlugins
