/*
 * Keeps marks of what changed in the list, so that a save can visit the marked objects alone
 * instead of all of them. noteListChange() gathers the marks, the marked walks are built from
 * them, and forgetListChanges() empties them. While checking is on, checkEndedWalk() runs a whole
 * walk after a marked one, and checkSkippedSave() does a whole save; whatever these still change
 * counts as a missed mark. The switch and the counters are atomics shared by all serializers of
 * the process.
 */
#include "nodefunctions.h"
#include "tags.h"
#include "zylaccountserailizator.h"

#include <weftline/logger/log.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylcontact.h>

#include <atomic>
#include <limits>
#include <utility>

namespace NAccountsPlugins {

namespace {

std::atomic<bool> gCheckingMarks { false };
std::atomic<int> gMissedMarks { 0 };
std::atomic<quint64> gPropertyObjects { 0 };

} // namespace

void CZylAccountSerailizator::noteListChange(IZylAccount::ListChange const& a_change)
{
    // Once anything is set, single marks add nothing and are dropped until forgetListChanges()
    // clears it.
    if (m_marks.anything)
        return;
    switch (a_change.scope) {
    case IZylAccount::ListChange::Anything:
        // A default ChangeMarks stands for a change of anything; the marks gathered so far go with
        // the assignment.
        m_marks = ChangeMarks();
        return;
    case IZylAccount::ListChange::NoItem:
        return;
    case IZylAccount::ListChange::Items:
        if (a_change.zylContact)
            m_marks.zylContacts.insert(Ptr<IZylContact>(a_change.zylContact));
        if (a_change.contact) {
            // A contact whose groups alone changed is kept apart, so that markedZylContacts() does
            // not write its Zyl contact's card on that account.
            QSet<Ptr<IContact>>& marks = a_change.contactGroupsAlone ? m_marks.regroupedContacts : m_marks.contacts;
            marks.insert(Ptr<IContact>(a_change.contact));
        }
        return;
    }
}

void CZylAccountSerailizator::forgetListChanges()
{
    m_marks.anything = false;
    m_marks.zylContacts.clear();
    m_marks.contacts.clear();
    m_marks.regroupedContacts.clear();
}

void CZylAccountSerailizator::setCheckingMarks(bool a_checking)
{
    gCheckingMarks = a_checking;
}

int CZylAccountSerailizator::missedMarks()
{
    return gMissedMarks;
}

void CZylAccountSerailizator::forgetMissedMarks(int a_count)
{
    // Subtracts a count rather than storing zero: if 2 were read and a third was counted
    // meanwhile, 1 stays to be seen.
    gMissedMarks -= a_count;
}

quint64 CZylAccountSerailizator::propertyObjectsWritten()
{
    return gPropertyObjects;
}

void CZylAccountSerailizator::countPropertyObject()
{
    gPropertyObjects.fetch_add(1, std::memory_order_relaxed);
}

void CZylAccountSerailizator::checkSkippedSave()
{
    if (!gCheckingMarks || !m_isLoaded)
        return;
    // Default marks make the saves below look at everything. The real marks come back afterwards,
    // so the check leaves the next save's work as it was.
    ChangeMarks const marks = std::exchange(m_marks, ChangeMarks());
    bool changed = save();
    // Goes through a copy, since saveProperties() works on the same serializer. The call stands
    // left of || so that each kind is saved even after a change was found.
    for (ObjectType const kind : QSet<ObjectType>(m_loadedProperties))
        changed = saveProperties(kind) || changed;
    m_marks = marks;
    countMissed(changed);
}

bool CZylAccountSerailizator::holds(Ptr<IZylContact> const& a_zylContact) const
{
    // A marked object may have left the list since: one removed, or replaced by another object
    // under the same id, fails this test and is not written.
    return a_zylContact && a_zylContact->isInZylAccount()
        && zylAccount()->zylContactById(a_zylContact->id()) == a_zylContact;
}

MarkGather<IZylContact> CZylAccountSerailizator::markedZylContacts() const
{
    // A Zyl contact's card is made of its contacts' too.
    return gatherMarks<IZylContact, IContact>(
        m_marks.zylContacts, m_marks.contacts,
        [](Ptr<IContact> const& a_contact, std::function<void(Ptr<IZylContact> const&)> const& a_resolve) {
            if (Ptr<IZylContact> const zylContact = a_contact->zylContact())
                a_resolve(zylContact);
        },
        [this](Ptr<IZylContact> const& a_zylContact) { return holds(a_zylContact); });
}

MarkGather<IZylContact> CZylAccountSerailizator::zylContactsMarkedThemselves() const
{
    return gatherMarks<IZylContact, IContact>(
        m_marks.zylContacts, {}, [](Ptr<IContact> const&, std::function<void(Ptr<IZylContact> const&)> const&) {},
        [this](Ptr<IZylContact> const& a_zylContact) { return holds(a_zylContact); });
}

std::unique_ptr<CKeepInStepWalk> CZylAccountSerailizator::markedZylContactsWalk(CNodePtr const& a_zylContacts)
{
    LOG_TRACE << L"Записать изменившиеся зыл контакты: " << m_marks.zylContacts.size();
    // The node is captured by value, which keeps it alive until the check runs after this walk.
    checkAtWalkEnd([this, a_zylContacts] { return zylContactsWalk(a_zylContacts); });
    return markedWalk(a_zylContacts, NTags::zylContactTag, markedZylContacts(),
        [this](IdentifiedObject<IZylContact> const& a_zylContact, CNodePtr const& a_node) {
            return saveZylContact(a_zylContact.object, a_node);
        });
}

std::unique_ptr<CKeepInStepWalk> CZylAccountSerailizator::markedContactsWalk(CNodePtr const& a_contacts)
{
    LOG_TRACE << L"Записать изменившиеся контакты: " << m_marks.contacts.size();
    checkAtWalkEnd([this, a_contacts] { return contactsWalk(a_contacts); });
    return markedWalk(a_contacts, NTags::contactTag, markedContacts(),
        [this](IdentifiedObject<IContact> const& a_contact, CNodePtr const& a_node) {
            return saveContact(a_contact.object, a_node);
        });
}

// A Zyl contact's properties change with its stored sets, and its item
// comes and goes with it in the list: the Zyl contact's own marks name both,
// and a mark of a contact alone changes none of them (at a group's rename,
// a third of a large list).
std::unique_ptr<CKeepInStepWalk> CZylAccountSerailizator::markedZylContactPropertiesWalk(CNodePtr const& a_root)
{
    LOG_INFO << L"Сохранить свойства изменившихся зыл контактов: " << m_marks.zylContacts.size();
    checkAtWalkEnd([this, a_root] { return zylContactPropertiesWalk(a_root); });
    return markedWalk(a_root, NTags::zylContactTag, zylContactsMarkedThemselves(),
        [this](IdentifiedObject<IZylContact> const& a_zylContact, CNodePtr const& a_node) {
            return saveObjectProperties(a_zylContact.object, a_node);
        });
}

void CZylAccountSerailizator::checkAtWalkEnd(std::function<std::unique_ptr<CKeepInStepWalk>()> a_beginWhole)
{
    if (gCheckingMarks)
        m_markCheck = std::move(a_beginWhole);
}

void CZylAccountSerailizator::checkEndedWalk()
{
    if (!m_markCheck)
        return;
    // A contact's card changes the local file alone, told apart from the
    // walk's own changes.
    bool const localOnlyBefore = std::exchange(m_localOnlyChange, false);
    // The exchange empties m_markCheck, so a check runs once for the walk that asked for it.
    std::unique_ptr<CKeepInStepWalk> const whole = std::exchange(m_markCheck, nullptr)();
    whole->step(std::numeric_limits<size_t>::max());
    bool const missed = whole->changed() || m_localOnlyChange;
    // Joined with the value from before: if the marked walk had set the flag and the whole walk
    // changes nothing, the flag ends true while missed stays false.
    m_localOnlyChange = localOnlyBefore || m_localOnlyChange;
    countMissed(missed);
}

void CZylAccountSerailizator::countMissed(bool a_missed)
{
    if (!a_missed)
        return;
    ++gMissedMarks;
    LOG_ERROR << L"the save of the changed objects alone missed a change that the whole walk made";
}

} // namespace NAccountsPlugins
