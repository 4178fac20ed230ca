/*
 * Stands in for the kernel's side of contact list operations, so tests can check what the
 * interface asked for. The operations on contacts and groups end in CListAccount::record(): a test
 * may set nextResult beforehand and reads calls afterwards. Moving, merging, detaching and
 * removing change no list here; a test that needs the new membership has to make it itself.
 */
#include "contactlist_world.h"

// The kernel operations of the fixture's objects: each is recorded at the
// account and answers at once unless the test holds the answer; a new
// caption is taken at once.

Ptr<defer::defer_base> CListContact::detach()
{
    // A contact reaches the account through its parent, which must be set.
    return m_zylContact->m_account->record({ QStringLiteral("detach"), Ptr<ISmartObject>(this), {}, {} });
}

Ptr<defer::defer_base> CListGroup::setCaption(QString const& a_caption)
{
    m_caption = a_caption;
    return m_account->record({ QStringLiteral("setCaption"), Ptr<ISmartObject>(this), {}, a_caption });
}

Ptr<defer::defer_base> CListGroup::remove()
{
    return m_account->record({ QStringLiteral("remove"), Ptr<ISmartObject>(this), {}, {} });
}

Ptr<defer::defer_base> CListZylContact::setCaption(QString const& a_caption)
{
    m_caption = a_caption;
    return m_account->record({ QStringLiteral("setCaption"), Ptr<ISmartObject>(this), {}, a_caption });
}

Ptr<defer::defer_base> CListZylContact::remove()
{
    return m_account->record({ QStringLiteral("remove"), Ptr<ISmartObject>(this), {}, {} });
}

Ptr<defer::defer_base> CListZylContact::move(Ptr<IZylContactGroup> const& a_from, Ptr<IZylContactGroup> const& a_to)
{
    return m_account->record({ QStringLiteral("move"), Ptr<ISmartObject>(this), { a_from, a_to }, {} });
}

Ptr<defer::defer_base> CListZylContact::merge(Ptr<IZylContact> const& a_other, Ptr<IZylContactGroup> const& a_group)
{
    return m_account->record({ QStringLiteral("merge"), Ptr<ISmartObject>(this), { a_other, a_group }, {} });
}

Ptr<IZylContactGroup> CListAccount::createNewGroup(QString const& a_caption)
{
    auto const group = _new_ptr(new CListGroup);
    // Only the group gets the default caption; the recorded call keeps the empty one.
    group->m_caption = a_caption.isEmpty() ? QStringLiteral("Новая группа") : a_caption;
    group->m_account = this;
    // m_created keeps the group alive, as m_groups takes a bare pointer.
    m_created.append(group);
    m_groups.append(group.get());
    // The answer is dropped, yet a nextResult set before is used up here.
    record({ QStringLiteral("createNewGroup"), nullptr, {}, a_caption });
    return group;
}

Ptr<defer::defer_base> CListAccount::record(Call a_call)
{
    calls.push_back(std::move(a_call));
    // A held answer serves one call; the next succeeds at once again.
    Ptr<defer::defer_base> result = nextResult ? nextResult : defer::create_success();
    nextResult = nullptr;
    return result;
}

void CStatusColourGuiCore::openAuthorizationRequestWindow(Ptr<IZylContact> const& a_contact)
{
    authorizationRequests.append(a_contact);
}
