/*
 * Keeps the links between a merged contact, its protocol contacts and its groups, and tells both
 * ends of each change. Contacts are attached and detached from outside, while the groups are
 * derived: updateGroups() takes the union of the members' groups and applies the difference to the
 * stored set. The order inside the attach and detach steps matters, because the overridden signing
 * methods count the members while they run. The account flag is flipped by the Zyl account's
 * notifications and decides whether losing the last member detaches the whole contact.
 */
#include "zylcontact/zylcontactnode.h"

#include "accountmanager.h"
#include "contact.h"
#include "zylaccount.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include "zylcore.h"
#include <weftline/logger/log.h>

namespace NKernel {

struct CZylContactNode::Links
{
    CSmallSet<Ptr<CZylContactGroup>> groups;
    CSmallSet<Ptr<CContact>> contacts;
};

// The parent account has to be there from the start, as the assertion shows; the accessors below
// still allow for it being null later.
CZylContactNode::CZylContactNode(Ptr<CZylAccount> const& a_zylAccount)
    : CSmartObjectEx<CZylAccount>(a_zylAccount)
    , CopyLogger(a_zylAccount.get())
    , m_links(new Links)
    , m_isAttachedToZylAccount(false)
{
    LOG_INFO << L"Конструирование зыл контакта";
    ZYL_ASSERT(_zylAccount());
    setTag(L"object", QStringLiteral("zyl contact"));
}

// Defaulted here, where Links is a complete type, so that the holder of m_links can delete it.
CZylContactNode::~CZylContactNode() = default;

Ptr<CZylAccount> CZylContactNode::_zylAccount() const
{
    return typedParent();
}

Ptr<CZylCore> CZylContactNode::_core() const
{
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    return zylAccount ? zylAccount->_core() : Ptr<CZylCore>();
}

Ptr<CAccountManager> CZylContactNode::_accountManager() const
{
    Ptr<CZylCore> const core = _core();
    return core ? core->_accountManager() : Ptr<CAccountManager>();
}

void CZylContactNode::emitLinkChanged(Ptr<CContact> const& a_contact)
{
    // A node not part of a whole Zyl contact (amid its construction or end)
    // tells a change of anything.
    IZylAccount::ListChange change;
    if (IZylContact* const zylContact = dynamic_cast<IZylContact*>(this); zylContact && a_contact)
        change = { IZylAccount::ListChange::Items, zylContact, a_contact.get() };
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->announceListChange(change, true);
}

bool CZylContactNode::isAttachedToZylAccount() const
{
    return m_isAttachedToZylAccount;
}

void CZylContactNode::signZylGroupUpdateProperties(Ptr<CZylContactGroup> const&)
{
    // The Zyl contact does not watch its groups.
}

void CZylContactNode::unsignZylGroupUpdateProperties(Ptr<CZylContactGroup> const&)
{
    // The Zyl contact does not watch its groups.
}

void CZylContactNode::signContactUpdateProperties(Ptr<CContact> const& a_contact)
{
    emitLinkChanged(a_contact);
}

void CZylContactNode::unsignContactUpdateProperties(Ptr<CContact> const& a_contact)
{
    emitLinkChanged(a_contact);
}

CSmallSet<Ptr<CZylContactGroup>> CZylContactNode::allGroups() const
{
    // Returns a copy, so a caller may change the links while walking the result.
    return m_links->groups;
}

CSmallSet<Ptr<CContact>> CZylContactNode::allContacts() const
{
    return m_links->contacts;
}

void CZylContactNode::forAllGroups(std::function<void(Ptr<CZylContactGroup>)> const& a_function) const
{
    for (Ptr<CZylContactGroup> const& group : m_links->groups)
        a_function(group);
}

void CZylContactNode::forAllContacts(std::function<void(Ptr<CContact>)> const& a_function) const
{
    // Walks the stored set itself, unlike a loop over allContacts(), so a_function must not attach
    // or detach contacts.
    for (Ptr<CContact> const& contact : m_links->contacts)
        a_function(contact);
}

void CZylContactNode::attachContact(Ptr<CContact> const& a_contact)
{
    LOG_TRACE << L"Присоединить контакт " << a_contact->id().toStdWString();
    // Goes in before the signing, which recounts the members: the first contact has to be counted
    // as 1 for the aggregator to pick it as its default child.
    m_links->contacts.insert(a_contact);
    a_contact->onAttachedToZylContact(thisZylContact());
    signContactUpdateProperties(a_contact);
    updateGroups();
    emit updateChildren();
}

void CZylContactNode::detachContact(Ptr<CContact> const& a_contact, bool a_updateGroups)
{
    LOG_TRACE << L"Отсоединить контакт " << a_contact->id().toStdWString();
    // The reverse of attaching: the contact is still in the set while the signals are cut and it
    // is told of leaving.
    unsignContactUpdateProperties(a_contact);
    a_contact->onDetachedFromZylContact(thisZylContact());
    m_links->contacts.remove(a_contact);
    // With a_updateGroups false the stored groups stay as they were, and the caller has to see to
    // them.
    if (a_updateGroups)
        updateGroups();
    // A contact without members has nothing left to show, so it leaves the account. The flag keeps
    // this from happening when it is not attached or has left already.
    if (m_links->contacts.isEmpty() && m_isAttachedToZylAccount) {
        if (Ptr<CZylAccount> const zylAccount = _zylAccount())
            zylAccount->detachZylContact(_zylContact());
    }
    emit updateChildren();
}

void CZylContactNode::updateGroups()
{
    LOG_TRACE << L"Определим группы всех контактов";
    CSmallSet<Ptr<CZylContactGroup>> newGroups;
    // A copy, because softRemove() below may lead to a contact being detached from this node
    // during the loop.
    CSmallSet<Ptr<CContact>> const contacts = m_links->contacts;
    for (Ptr<CContact> const& contact : contacts) {
        CSmallSet<Ptr<CZylContactGroup>> const groups = contact->allGroups();
        // A member that is in no group is soft-removed; it adds nothing to the union.
        if (groups.isEmpty())
            contact->softRemove();
        for (Ptr<CZylContactGroup> const& group : groups)
            newGroups.insert(group);
    }
    LOG_TRACE << L"Обновим список групп:  всего групп получилось " << newGroups.size();
    // Also a copy, since detachedZylGroup() removes from the stored set. With old groups {G1, G4}
    // and members in {G1, G2} and {G2, G3}, G4 is detached, G2 and G3 are attached, and G1 is left
    // alone.
    CSmallSet<Ptr<CZylContactGroup>> const oldGroups = allGroups();
    for (Ptr<CZylContactGroup> const& group : oldGroups) {
        if (!newGroups.contains(group))
            detachedZylGroup(group);
    }
    for (Ptr<CZylContactGroup> const& group : newGroups) {
        if (!oldGroups.contains(group))
            attachedZylGroup(group);
    }
    // Sent even when no group changed, on top of the signal from each group attached or detached
    // above.
    emit updateProperties();
}

void CZylContactNode::attachedZylGroup(Ptr<CZylContactGroup> const& a_group)
{
    LOG_TRACE << L"Присоединить группу " << a_group->id().toStdWString();
    // Stored before the group is told, so a group that asks back finds itself in allGroups().
    // detachedZylGroup() likewise removes it only after telling it.
    m_links->groups.insert(a_group);
    a_group->onAttachedToZylContact(thisZylContact());
    signZylGroupUpdateProperties(a_group);
    emit updateProperties();
}

void CZylContactNode::detachedZylGroup(Ptr<CZylContactGroup> const& a_group)
{
    LOG_TRACE << L"отсоединить группу " << a_group->id().toStdWString();
    unsignZylGroupUpdateProperties(a_group);
    a_group->onDetachedFromZylContact(thisZylContact());
    m_links->groups.remove(a_group);
    emit updateProperties();
}

void CZylContactNode::onAttachedToZylAccount(Ptr<CZylAccountNode> const& a_zylAccount)
{
    // Only the account given at construction may attach this contact; there is no moving to
    // another one.
    ZYL_ASSERT(_zylAccount() == a_zylAccount);
    LOG_DEBUG << L"Уведомление о присоединение к зыл аккаунту " << _zylAccount()->id().toStdWString();
    ZYL_ASSERT(!m_isAttachedToZylAccount);
    m_isAttachedToZylAccount = true;
}

void CZylContactNode::onDetachedFromZylAccount(Ptr<CZylAccountNode> const& a_zylAccount)
{
    ZYL_ASSERT(_zylAccount() == a_zylAccount);
    LOG_DEBUG << L"Уведомление об отсоединение от зыл аккаунту " << _zylAccount()->id().toStdWString();
    // Attach and detach notices have to alternate, so a second detach in a row trips this
    // assertion.
    ZYL_ASSERT(m_isAttachedToZylAccount);
    m_isAttachedToZylAccount = false;
}

} // namespace NKernel
