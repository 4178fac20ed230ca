#include "nodefunctions.h"
#include "tags.h"
#include "zylaccountserailizator.h"

#include <weftline/logger/log.h>
#include <zyl/kernel/icontact.h>
#include <zyl/kernel/izylcontact.h>

#include <atomic>
#include <limits>

namespace NAccountsPlugins {

namespace {

std::atomic<bool> gCheckingMarks { false };
std::atomic<int> gMissedMarks { 0 };

// The ids of the marked objects, each with whether the list holds it.
template <class T> QMap<QString, bool> storedOf(QMap<QString, Ptr<T>> const& a_marked)
{
    QMap<QString, bool> stored;
    for (auto it = a_marked.cbegin(); it != a_marked.cend(); ++it)
        stored.insert(it.key(), bool(it.value()));
    return stored;
}

} // namespace

void CZylAccountSerailizator::noteListChange(IZylAccount::ListChange const& a_change)
{
    if (m_marks.anything)
        return;
    switch (a_change.scope) {
    case IZylAccount::ListChange::Anything:
        m_marks = ChangeMarks();
        return;
    case IZylAccount::ListChange::NoItem:
        return;
    case IZylAccount::ListChange::Items:
        if (a_change.zylContact)
            m_marks.zylContacts.insert(Ptr<IZylContact>(a_change.zylContact));
        if (a_change.contact)
            m_marks.contacts.insert(Ptr<IContact>(a_change.contact));
        // The marked objects are saved in one turn, whose every step reads
        // each node's id: more of them go to the whole walk's slices.
        if (size_t(m_marks.zylContacts.size() + m_marks.contacts.size()) > kSaveSlice)
            m_marks = ChangeMarks();
        return;
    }
}

void CZylAccountSerailizator::forgetListChanges()
{
    m_marks.anything = false;
    m_marks.zylContacts.clear();
    m_marks.contacts.clear();
}

void CZylAccountSerailizator::setCheckingMarks(bool a_checking)
{
    gCheckingMarks = a_checking;
}

int CZylAccountSerailizator::missedMarks()
{
    return gMissedMarks;
}

bool CZylAccountSerailizator::holds(Ptr<IZylContact> const& a_zylContact) const
{
    return a_zylContact && a_zylContact->isInZylAccount()
        && zylAccount()->zylContactById(a_zylContact->id()) == a_zylContact;
}

QMap<QString, Ptr<IZylContact>> CZylAccountSerailizator::markedZylContacts() const
{
    // A Zyl contact's card is made of its contacts' too.
    QSet<Ptr<IZylContact>> zylContacts = m_marks.zylContacts;
    for (Ptr<IContact> const& contact : m_marks.contacts)
        if (Ptr<IZylContact> const zylContact = contact->zylContact())
            zylContacts.insert(zylContact);
    QMap<QString, Ptr<IZylContact>> marked;
    for (Ptr<IZylContact> const& zylContact : qAsConst(zylContacts)) {
        Ptr<IZylContact>& entry = marked[zylContact->id()];
        if (holds(zylContact))
            entry = zylContact;
    }
    return marked;
}

bool CZylAccountSerailizator::saveMarkedZylContacts(CNodePtr const& a_zylContacts)
{
    LOG_TRACE << L"Записать изменившиеся зыл контакты: " << m_marks.zylContacts.size();
    QMap<QString, Ptr<IZylContact>> const marked = markedZylContacts();
    bool const changed = keepMarkedInStep(a_zylContacts, NTags::zylContactTag, storedOf(marked),
        [&](QString const& a_id, CNodePtr const& a_node) { return saveZylContact(marked.value(a_id), a_node); });
    checkMarkedSave([&] { return zylContactsWalk(a_zylContacts); });
    return changed;
}

bool CZylAccountSerailizator::saveMarkedContacts(CNodePtr const& a_contacts)
{
    LOG_TRACE << L"Записать изменившиеся контакты: " << m_marks.contacts.size();
    QMap<QString, Ptr<IContact>> const marked = markedContacts();
    bool const changed = keepMarkedInStep(a_contacts, NTags::contactTag, storedOf(marked),
        [&](QString const& a_id, CNodePtr const& a_node) { return saveContact(marked.value(a_id), a_node); });
    checkMarkedSave([&] { return contactsWalk(a_contacts); });
    return changed;
}

void CZylAccountSerailizator::checkMarkedSave(std::function<std::unique_ptr<CKeepInStepWalk>()> const& a_beginWhole)
{
    if (!gCheckingMarks)
        return;
    std::unique_ptr<CKeepInStepWalk> const whole = a_beginWhole();
    whole->step(std::numeric_limits<size_t>::max());
    if (!whole->changed())
        return;
    ++gMissedMarks;
    LOG_ERROR << L"the save of the changed objects alone missed a change that the whole walk made";
}

} // namespace NAccountsPlugins
