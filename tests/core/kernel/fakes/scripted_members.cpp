/*
 * Scripts how contacts and accounts answer edits, and collects the errors a user would be shown.
 * Each scripted call is written down and passed to the shared answer object together with the
 * change it would make. That object succeeds, refuses or holds according to its current setting,
 * and the change is applied only on success. Refusals carry one known error, whose text a test can
 * compare with the popups recorded by the fake GUI core.
 */
#include "scripted_members.h"

#include "support/test_application.h"
#include <weftline/notification/inotification_center.h>

namespace NErrors::NScriptedMembers {
ZYL_DEFINE_ERROR(scriptedRefusal, "Сервер отказал: %1");
} // namespace NErrors::NScriptedMembers

using NErrors::NScriptedMembers::scriptedRefusal;

// Builds the message from the same error the refusals use, so tests need not repeat its wording.
QString scriptedRefusalText(QString const& a_what)
{
    return notification::CError(scriptedRefusal, a_what).message();
}

// The setting in next is not used up by a call; it holds for later calls until the test changes
// it.
Ptr<defer::defer_base> CScriptedAnswers::answer(QString const& a_refused, std::function<void()> const& a_apply)
{
    Ptr<defer::defer_base> const answer = _new_ptr(new defer::defer_base);
    switch (next) {
    case EScriptedAnswer::Succeed:
        // The change comes before done(), so whoever waits for the answer already sees the new
        // state.
        a_apply();
        answer->done();
        break;
    case EScriptedAnswer::Fail:
        answer->error(notification::CError(scriptedRefusal, a_refused));
        break;
    case EScriptedAnswer::Hold:
        m_held.push_back({ answer, a_refused, a_apply });
        break;
    }
    return answer;
}

void CScriptedAnswers::release(bool a_success)
{
    // Copied out because pop_front() destroys the element. At least one answer must be held.
    // Popping first also lets the callbacks queue new answers without disturbing this one.
    Held const held = m_held.front();
    m_held.pop_front();
    if (a_success) {
        held.apply();
        held.answer->done();
    } else {
        held.answer->error(notification::CError(scriptedRefusal, held.refused));
    }
}

CEditScriptedContact::CEditScriptedContact(Ptr<NKernel::CAccount> const& a_account, Uin const& a_uin)
    : NKernel::CContact(a_account, a_uin)
{
}

Ptr<defer::defer_base> CEditScriptedContact::addToGroup(Ptr<IZylContactGroup> const& a_group)
{
    Ptr<NKernel::CZylContactGroup> const group = check_cast<NKernel::CZylContactGroup>(a_group);
    calls << QStringLiteral("add ") + group->caption();
    // The function may be stored in this contact's own answers, so it takes the contact as a plain
    // pointer; an owning one would make the contact keep itself alive while held. The group is
    // owned, so it lasts until the answer.
    return answers.answer(uin(), [this, group] { addGroup(group); });
}

Ptr<defer::defer_base> CEditScriptedContact::removeFromGroup(Ptr<IZylContactGroup> const& a_group)
{
    Ptr<NKernel::CZylContactGroup> const group = check_cast<NKernel::CZylContactGroup>(a_group);
    calls << QStringLiteral("remove ") + group->caption();
    return answers.answer(uin(), [this, group] { removeGroup(group); });
}

Ptr<defer::defer_base> CEditScriptedContact::move(
    Ptr<IZylContactGroup> const& a_from, Ptr<IZylContactGroup> const& a_to)
{
    Ptr<NKernel::CZylContactGroup> const from = check_cast<NKernel::CZylContactGroup>(a_from);
    Ptr<NKernel::CZylContactGroup> const to = check_cast<NKernel::CZylContactGroup>(a_to);
    calls << QStringLiteral("move %1 %2").arg(from->caption(), to->caption());
    return answers.answer(uin(), [this, from, to] { changeGroup(from, to); });
}

Ptr<defer::defer_base> CEditScriptedContact::remove()
{
    calls << QStringLiteral("remove");
    // A successful removal leaves the contact in no group; a refused one leaves its groups as they
    // were.
    return answers.answer(uin(), [this] { setGroups({}); });
}

Ptr<defer::defer_base> CEditScriptedContact::sendAuthorizationRequest(QString const& a_text)
{
    calls << QStringLiteral("auth ") + a_text;
    return answers.answer(uin(), [] {});
}

CStatusScriptedAccount::CStatusScriptedAccount(KernelWorld const& a_world, QString const& a_uin)
    : NKernel::CAccount(a_world.core, a_world.zylAccount, AccountUin(a_uin), Protocol(QStringLiteral("fake://")),
        Network(QStringLiteral("fake")))
{
}

Ptr<defer::defer_base> CStatusScriptedAccount::syncStatus()
{
    Ptr<NKernel::CZylAccount> const zylAccount = _zylAccount();
    // Read at the call, not at the release: if 7 is expected now and 3 by the time a held answer
    // succeeds, the account still takes 7. Without a Zyl account the expected status is Offline.
    ContactStatus const expected = zylAccount ? zylAccount->expectedStatus() : ContactStatus(ContactStatus::Offline);
    calls << QStringLiteral("sync %1").arg(expected.value());
    return answers.answer(uin(), [this, expected] { updateProtocolStatus(expected); });
}

Ptr<defer::defer_base> CStatusScriptedAccount::setAvatar(QByteArray const&)
{
    calls << QStringLiteral("avatar");
    return answers.answer(uin(), [] {});
}

ShownErrors::ShownErrors(KernelWorld& a_world)
    : m_world(a_world)
    , m_guiCore(_new_ptr(new CFakeGuiCore))
{
    m_world.application->gui = m_guiCore;
    CTestApplication::instance()->setNotificationHandler(m_world.application);
    sharedNotificationCenter()->registerHandler(m_guiCore, EventLoopPhase);
    // Errors posted before this object existed are delivered now and thrown away, so the first
    // take() returns only later ones.
    processPostedEvents();
    m_guiCore->takePopups();
}

// Undoes the constructor's steps in reverse. The world must still exist here, as its application
// is written to.
ShownErrors::~ShownErrors()
{
    sharedNotificationCenter()->unregisterHandler(m_guiCore, EventLoopPhase);
    CTestApplication::instance()->setNotificationHandler(Ptr<IZylApplication>());
    m_world.application->gui = nullptr;
    processPostedEvents();
}

QStringList ShownErrors::take()
{
    // Handlers are registered for the event loop phase, so errors still queued have to be
    // delivered before the popups are read.
    processPostedEvents();
    QStringList shown;
    for (CFakeGuiCore::Popup const& popup : m_guiCore->takePopups())
        shown << popup.text;
    return shown;
}

Ptr<CEditScriptedContact> newEditScriptedContact(
    Ptr<NKernel::CAccount> const& a_account, QString const& a_uin, QSet<Ptr<NKernel::CZylContactGroup>> const& a_groups)
{
    Ptr<CEditScriptedContact> const contact = _new_ptr(new CEditScriptedContact(a_account, Uin(a_uin)));
    contact->init();
    // The cache key is made from the uin, so the account can find the contact by it. The groups
    // are set last, on a contact that is already initialised and cached.
    a_account->_cache().addContact(contact, NKernel::CContactId(a_uin));
    contact->setGroups(a_groups);
    return contact;
}
