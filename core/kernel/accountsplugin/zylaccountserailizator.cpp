/*
 * Carries a contact list between the kernel's objects and a node tree, in both directions and
 * either whole or a slice a call. A save goes section by section through beginListSection, which
 * does short sections at once and hands back a walk for the long lists; m_walk keeps that walk
 * between calls. A load sets up a LoadWalk, steps it through the long lists and ends in
 * endLoadWalk, which sets m_isLoaded; until then save sections do nothing. Whatever replaces the
 * tree first drops the walks, the pending packing and the change flags that belong to the old one.
 */
#include "zylaccountserailizator.h"

#include "cardnodes.h"
#include "loadwalk.h"
#include "nodefunctions.h"
#include "storageerrors.h"
#include "tags.h"

#include <weftline/application/process_end.h>
#include <weftline/application/time_seam.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <weftline/serialize/steppedpack.h>
#include <zyl/kernel/iaccount.h>
#include <zyl/kernel/iaccountmanager.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylcontact.h>
#include <zyl/kernel/izylcontactgroup.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/settings/secretcipher.h>

#include <QDeadlineTimer>

#include <limits>
#include <memory>
#include <utility>

namespace NAccountsPlugins {

namespace {

// A tree left to the process's end still lets its long lists' blocks go:
// one allocation each, freed at once, where the save after it needs the
// room. Its nodes, which would be freed one by one, stay.
void releasePackedLists(NSerialize::CNodePtr const& a_root)
{
    if (!a_root)
        return;
    if (a_root->isPacked()) {
        a_root->clear();
        return;
    }
    for (NSerialize::CNodePtr const& list : a_root->children())
        if (list->isPacked())
            list->clear();
}

} // namespace

CZylAccountSerailizator::CZylAccountSerailizator(Ptr<IZylAccount> const& a_zylAccount, NSerialize::SerializeType a_type,
    std::shared_ptr<NSettings::CSecretCipher> a_cipher)
    : CObjectWrapper<IZylAccount>(a_zylAccount)
    , m_serializeType(a_type)
    , m_cipher(std::move(a_cipher))
{
}

CZylAccountSerailizator::~CZylAccountSerailizator() = default;

void CZylAccountSerailizator::init(IZylAccountController* a_controller)
{
    m_controller = a_controller;
}

void CZylAccountSerailizator::shareListsWith(CZylAccountSerailizator const* a_other)
{
    m_twin = a_other;
}

NSerialize::CPackedBytes CZylAccountSerailizator::twinList(QString const& a_tag) const
{
    // The twin's root is looked up on each call, since the twin may load or reset in between; no
    // twin, no root or no such list gives empty bytes.
    CNodePtr const list = m_twin && m_twin->m_root ? m_twin->m_root->value(a_tag) : nullptr;
    return list ? list->packed() : NSerialize::CPackedBytes();
}

std::unique_ptr<CKeepInStepWalk> CZylAccountSerailizator::sharingWalk(
    std::unique_ptr<CKeepInStepWalk> a_walk, QString const& a_tag) const
{
    // Passed as a call and not as a block, so that the lookup sees the twin's tree as it is when
    // the walk asks.
    a_walk->shareBlockWith([this, a_tag] { return twinList(a_tag); });
    return a_walk;
}

Ptr<IAccountManager> CZylAccountSerailizator::accountManager() const
{
    return core()->accountManager();
}

void CZylAccountSerailizator::skipLoad()
{
    dropLoad();
    dropKeptPack();
    forgetSectionSteps();
    // An empty root counted as loaded lets the following saves fill the tree from nothing, where
    // reset() leaves them idle until a load ends.
    m_isLoaded = true;
    m_root = std::make_shared<NSerialize::CNode>(NTags::zylAccountTag, QString());
}

void CZylAccountSerailizator::reset()
{
    dropLoad();
    dropKeptPack();
    forgetSectionSteps();
    m_isLoaded = false;
    m_root.reset();
}

void CZylAccountSerailizator::leaveTreesToProcessEnd()
{
    dropLoad();
    // A walk amid its list's packing still holds the nodes the list held
    // before: they go with the trees.
    if (m_walk)
        processEnd::keepUnfreed(std::shared_ptr<CKeepInStepWalk const>(std::move(m_walk)));
    if (m_keptPack)
        processEnd::keepUnfreed(std::move(m_keptPack));
    m_keptToPack.clear();
    forgetSectionSteps();
    m_isLoaded = false;
    // The long lists have to be cleared before the root is moved away, as the moved pointer no
    // longer reaches them.
    releasePackedLists(m_root);
    processEnd::keepUnfreed(std::move(m_root));
    for (CNodePtr& root : m_propertyRoots) {
        releasePackedLists(root);
        processEnd::keepUnfreed(std::move(root));
    }
    m_propertyRoots.clear();
}

bool CZylAccountSerailizator::save()
{
    // A stepped walk may be halfway through a section. What it has already changed is remembered
    // by its key, and saveAll takes it up when it comes to that section.
    dropSectionStep();
    bool held = false;
    bool const done = runLogged([&] { held = saveAll(); }, L"save cl error:");
    if (!done)
        noteListChange({});
    return tellListChange(done && held);
}

CZylAccountSerailizator::SectionStep CZylAccountSerailizator::saveSectionStep(int a_section)
{
    SectionStep step;
    auto const begin = [&](bool& a_changed) { return beginListSection(a_section, a_changed); };
    if (!runLogged([&] { step = stepWalk(a_section, begin); }, L"save cl error:")) {
        dropSectionStep();
        noteListChange({});
        return SectionStep();
    }
    // Changes are told once, at the section's end; a local-only change noted meanwhile waits in
    // its flag until then.
    if (step.done)
        step.changed = tellListChange(step.changed);
    return step;
}

bool CZylAccountSerailizator::takeHeldChange()
{
    return std::exchange(m_heldChange, false);
}

void CZylAccountSerailizator::keepLocalOnlyChange(bool a_changed)
{
    m_localOnlyChange = m_localOnlyChange || a_changed;
}

bool CZylAccountSerailizator::tellListChange(bool a_held)
{
    // Two answers are kept apart: the return value tells of any change, m_heldChange just of those
    // not local-only. With a new status alone, the save answers true and takeHeldChange() still
    // false.
    m_heldChange = m_heldChange || a_held;
    // The exchange stands first so that the flag is cleared even when a_held is true; the other
    // way round, the short circuit would leave it set for the next save.
    return std::exchange(m_localOnlyChange, false) || a_held;
}

void CZylAccountSerailizator::leaveWalksToProcessEnd()
{
    m_walksToProcessEnd = true;
}

void CZylAccountSerailizator::endWalk()
{
    if (m_walksToProcessEnd && m_walk)
        processEnd::keepUnfreed(std::shared_ptr<CKeepInStepWalk const>(std::move(m_walk)));
    m_walk.reset();
    m_walkKey = -1;
}

void CZylAccountSerailizator::dropSectionStep()
{
    // The tree already holds what the unfinished walk changed, so a new walk over the same list
    // may find nothing to do and answer "unchanged". The key kept here makes the section's next
    // end report the change all the same.
    if (m_walk && m_walk->changedList())
        m_droppedChanges.insert(m_walkKey);
    endWalk();
    m_markCheck = nullptr;
}

// Another tree takes the place of the one the walks changed.
void CZylAccountSerailizator::forgetSectionSteps()
{
    endWalk();
    m_markCheck = nullptr;
    m_droppedChanges.clear();
    m_localOnlyChange = false;
    m_heldChange = false;
    m_marks = ChangeMarks();
}

bool CZylAccountSerailizator::takeDroppedChange(int a_key)
{
    // The removal answers whether the key was there, so a dropped change is told once.
    return m_droppedChanges.remove(a_key);
}

CZylAccountSerailizator::SectionStep CZylAccountSerailizator::stepWalk(
    int a_key, std::function<std::unique_ptr<CKeepInStepWalk>(bool& a_changed)> const& a_begin)
{
    // A call with the same key goes on with the kept walk; another key drops that walk and begins
    // its own.
    if (!m_walk || m_walkKey != a_key) {
        dropSectionStep();
        bool changed = false;
        m_walk = a_begin(changed);
        // No walk means that a_begin did the section's whole work, or had none, and its answer is
        // in the changed flag.
        if (!m_walk) {
            checkEndedWalk();
            return { true, takeDroppedChange(a_key) || changed };
        }
        keepWhole(*m_walk);
        m_walkKey = a_key;
    }
    if (!m_walk->step(kSaveSlice, QDeadlineTimer(kSaveSliceTime, Qt::PreciseTimer)))
        return { false, false };
    // The walk's answer is read before endWalk() lets the walk go. The dropped change is taken
    // first, so that its key is removed whatever the walk answers.
    SectionStep const step { true, takeDroppedChange(a_key) || m_walk->changed() };
    endWalk();
    checkEndedWalk();
    return step;
}

void CZylAccountSerailizator::keepWhole(CKeepInStepWalk& a_walk)
{
    a_walk.packWhenOver();
}

bool CZylAccountSerailizator::packKeptStep(size_t a_items)
{
    // Children between two looks at the deadline.
    constexpr size_t kBatch = 64;
    QDeadlineTimer const deadline(timeSeam::scaled(kKeptPackTime), Qt::PreciseTimer);
    // The first batch runs even with the deadline gone, so each call gets on. The item count is
    // rounded up to whole batches: 200 items allow batches at 0, 64, 128 and 192, up to 256
    // children.
    for (size_t done = 0; done < a_items && (done == 0 || !deadline.hasExpired()); done += kBatch) {
        if (!m_keptPack) {
            if (m_keptToPack.isEmpty())
                return true;
            m_keptPack = std::make_shared<NSerialize::CSteppedPack>(m_keptToPack.takeFirst());
        }
        if (m_keptPack->packMore(kBatch))
            m_keptPack.reset();
    }
    return !m_keptPack && m_keptToPack.isEmpty();
}

void CZylAccountSerailizator::dropKeptPack()
{
    m_keptToPack.clear();
    m_keptPack.reset();
}

bool CZylAccountSerailizator::saveAll()
{
    // Every section runs, whatever the ones before answered.
    bool changed = false;
    for (int section = 0; section < kSaveSections; ++section)
        changed = saveListSection(section) || takeDroppedChange(section) || changed;
    return changed;
}

bool CZylAccountSerailizator::saveListSection(int a_section)
{
    bool changed = false;
    if (std::unique_ptr<CKeepInStepWalk> const walk = beginListSection(a_section, changed)) {
        keepWhole(*walk);
        // With no slice limit and no deadline the one call takes the walk through its whole list,
        // so its answer can be read right after.
        walk->step(std::numeric_limits<size_t>::max());
        changed = walk->changed();
    }
    checkEndedWalk();
    return changed;
}

std::unique_ptr<CKeepInStepWalk> CZylAccountSerailizator::beginListSection(int a_section, bool& a_changed)
{
    a_changed = false;
    // Packing left over from a load gives way to the save, whose walks are set to pack their lists
    // themselves when they are over.
    dropKeptPack();
    if (a_section == 0) {
        LOG_INFO << L"Serialize zyl account " << zylAccount()->id().toStdWString();
    }
    // Before a load has ended, the tree holds more than the objects do; saving then would strike
    // out what is not read yet. The section counts as done and unchanged.
    if (!m_isLoaded)
        return nullptr;
    // The lists keep their order in the tree whichever section adds them.
    CNodePtr const accounts = ensureTag(m_root, NTags::accountsTag);
    CNodePtr const groups = ensureTag(m_root, NTags::groupsTag);
    CNodePtr const zylContacts = ensureTag(m_root, NTags::zylContactsTag);
    CNodePtr const contacts = ensureTag(m_root, NTags::contactsTag);
    switch (a_section) {
    case 0:
        a_changed = saveAccounts(accounts);
        return nullptr;
    case 1:
        a_changed = saveGroups(groups);
        return nullptr;
    case 2:
        // With the general mark set, the whole list is walked and may share the twin's block;
        // otherwise the walk is built from the marks alone.
        return m_marks.anything ? sharingWalk(zylContactsWalk(zylContacts), NTags::zylContactsTag)
                                : markedZylContactsWalk(zylContacts);
    case 3:
        return m_marks.anything ? sharingWalk(contactsWalk(contacts), NTags::contactsTag)
                                : markedContactsWalk(contacts);
    default:
        a_changed = saveVCardNode(zylAccount(), m_root);
        // The call stands left of the "or" so that the caption is saved even when the card has
        // changed.
        a_changed = saveCaption(zylAccount(), m_root) || a_changed;
        if (isLocal())
            keepLocalOnlyChange(saveStatus(zylAccount(), m_root));
        return nullptr;
    }
}

bool CZylAccountSerailizator::load()
{
    // A stepped load in progress is given up, and the list is read from its start.
    dropLoad();
    LoadStep step = LoadStep::More;
    while (step == LoadStep::More)
        step = loadStep();
    return step == LoadStep::Done;
}

CZylAccountSerailizator::LoadStep CZylAccountSerailizator::loadStep()
{
    bool done = false;
    bool const read = runLogged(
        [&] {
            // The first call both sets up the walk and reads a slice; later calls find the walk
            // and read on from its place.
            if (!m_loadWalk) {
                forgetSectionSteps();
                m_loadWalk = beginLoadWalk(m_root);
            }
            done = stepLoadWalk(*m_loadWalk, kSaveSlice, QDeadlineTimer(kSaveSliceTime, Qt::PreciseTimer));
        },
        L"load contact list error:");
    // A failed walk goes too, so the next call would begin afresh. As m_isLoaded stays false after
    // a failure, saves leave the tree alone.
    if (!read || done)
        m_loadWalk.reset();
    if (!read)
        return LoadStep::Failed;
    return done ? LoadStep::Done : LoadStep::More;
}

void CZylAccountSerailizator::dropLoad()
{
    m_loadWalk.reset();
    m_unjoinedZylContacts.clear();
}

std::unique_ptr<CZylAccountSerailizator::LoadWalk> CZylAccountSerailizator::beginLoadWalk(CNodePtr const& a_root)
{
    LOG_INFO << L"Загрузка";
    ZYL_ASSERT(!m_isLoaded);
    dropKeptPack();
    if (!a_root || a_root->tag() != NTags::zylAccountTag) {
        LOG_WARN << L"Неверный корневой элемент (" << (a_root ? a_root->tag().toStdWString() : L"null") << L" вместо "
                 << QString(NTags::zylAccountTag).toStdWString() << L")";
        // The refusal is thrown to runLogged in loadStep, which turns it into LoadStep::Failed.
        refuse("invlide root element");
    }
    m_groupsListRead = false;
    auto walk = std::make_unique<LoadWalk>();
    walk->root = a_root;
    CNodePtr const zylContacts = a_root->value(NTags::zylContactsTag);
    CNodePtr const contacts = a_root->value(NTags::contactsTag);
    // Each list on its own: a list refused leaves the others to be read.
    runLogged([&] { loadAccounts(a_root->value(NTags::accountsTag)); }, kLoadErrorPrefix);
    loadPlacedProperties(AccountsObject);
    runLogged([&] { loadGroups(a_root->value(NTags::groupsTag)); }, kLoadErrorPrefix);
    loadPlacedProperties(GroupsObject);
    CNodePtr const zylContactProperties = placedZylContactProperties();
    walk->lists[LoadWalk::ZylContactProperties] = zylContactProperties;
    // One table for the whole index: no step of a large list rehashes it.
    if (zylContactProperties)
        walk->zylContactProperties.reserve(zylContactProperties->size());
    // A refused list leaves its slot null, and the walk passes over it as over an empty one.
    if (runLogged([&] { checkZylContactsList(zylContacts); }, kLoadErrorPrefix))
        walk->lists[LoadWalk::ZylContacts] = zylContacts;
    if (runLogged([&] { checkContactsList(contacts); }, kLoadErrorPrefix))
        walk->lists[LoadWalk::Contacts] = contacts;
    // Noted now but deleted in endLoadWalk, after the contacts that may refer to these groups have
    // been read.
    walk->unnamedGroups = unnamedGroups();
    // The profile's own fields before the long lists: what the user sets on
    // them amid a stepped walk is not put back by its end.
    if (isLocal())
        loadStatus(zylAccount(), a_root);
    zylAccount()->loadVCard(a_root->value(NTags::vCardTag));
    loadCaption(zylAccount(), a_root);
    loadPlacedProperties(ZylAccountObject);
    return walk;
}

bool CZylAccountSerailizator::stepLoadWalk(LoadWalk& a_walk, size_t a_objects, QDeadlineTimer const& a_deadline)
{
    size_t read = 0;
    // The place is kept in the walk itself, so a return amid a list loses nothing; moving to the
    // next list starts again at its first child.
    for (; a_walk.list < LoadWalk::ListCount; ++a_walk.list, a_walk.next = 0) {
        // Read each time: a refused list is dropped amid its walk.
        for (; a_walk.lists[a_walk.list] && a_walk.next < a_walk.lists[a_walk.list]->size(); ++a_walk.next) {
            // The limits are looked at just when another object waits, and one object is read even
            // past the deadline. With a limit of 2 and lists of 3 and 1 objects, the first call
            // stops before the third object; the second reads the last two and ends the load.
            if (read == a_objects || (read > 0 && a_deadline.hasExpired()))
                return false;
            ++read;
            if (a_walk.list == LoadWalk::ZylContactProperties) {
                indexZylContactProperties(a_walk, a_walk.next);
                continue;
            }
            CNodePtr const& child = a_walk.lists[a_walk.list]->at(a_walk.next);
            // Each child has its own guard: a refused contact is logged and the walk goes on to
            // the next.
            runLogged([&] { a_walk.list == LoadWalk::ZylContacts ? loadZylContact(child) : loadContact(child); },
                kLoadErrorPrefix);
            child->pack();
        }
    }
    endLoadWalk(a_walk);
    return true;
}

void CZylAccountSerailizator::endLoadWalk(LoadWalk const& a_walk)
{
    // Lists still unpacked are queued for packKeptStep, which packs them a few children at a time
    // instead of holding up this turn.
    for (CNodePtr const& list : a_walk.lists) {
        if (list && !list->isPacked())
            m_keptToPack.append(list);
    }
    m_heldZylContacts.clear();
    m_unjoinedZylContacts.clear();
    deleteZylGroups(a_walk.unnamedGroups);
    // The walk has indexed these properties itself, so they are marked as loaded here and not
    // through loadPlacedProperties.
    if (a_walk.lists[LoadWalk::ZylContactProperties])
        m_loadedProperties.insert(ZylContactsObject);
    loadPlacedProperties(ContactsObject);
    // Set last: an error thrown above leaves the list unloaded, and no save runs over a half-read
    // one.
    m_isLoaded = true;
}

QString toString(CZylAccountSerailizator::ObjectType a_type)
{
    switch (a_type) {
    case CZylAccountSerailizator::ZylAccountObject:
        return QStringLiteral("zyl account");
    case CZylAccountSerailizator::AccountsObject:
        return QStringLiteral("accounts");
    case CZylAccountSerailizator::GroupsObject:
        return QStringLiteral("groups");
    case CZylAccountSerailizator::ZylContactsObject:
        return QStringLiteral("zyl cotnacts");
    case CZylAccountSerailizator::ContactsObject:
        return QStringLiteral("contacts");
    }
    return QString();
}

} // namespace NAccountsPlugins
