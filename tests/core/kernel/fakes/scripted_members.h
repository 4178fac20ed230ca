#pragma once

#include "account.h"
#include "contact.h"
#include "kernel_world.h"
#include "notification/fakes/fake_gui_core.h"
#include "zylcontact.h"
#include "zylcontactgroup.h"
#include <weftline/defer/defer_base.h>
#include <weftline/notification/notification_error.h>

#include <QStringList>

#include <deque>

namespace NErrors::NScriptedMembers {
// %1 what was refused.
ZYL_DECLARE_ERROR(scriptedRefusal);
} // namespace NErrors::NScriptedMembers

// How a scripted member answers: success at once, failure at once with
// scriptedRefusal, or held until the test answers.
enum class EScriptedAnswer
{
    Succeed,
    Fail,
    Hold,
};

// The answers a scripted member owes, with the change each applies when it
// succeeds.
class CScriptedAnswers
{
public:
    // Answers at once or holds; a_refused names the failure, a_apply runs
    // on success before the answer.
    Ptr<defer::defer_base> answer(QString const& a_refused, std::function<void()> const& a_apply);
    // Completes the oldest held answer.
    void release(bool a_success);
    int heldCount() const { return int(m_held.size()); }

    EScriptedAnswer next = EScriptedAnswer::Succeed;

private:
    struct Held
    {
        Ptr<defer::defer_base> answer;
        QString refused;
        std::function<void()> apply;
    };
    std::deque<Held> m_held;
};

// A protocol contact whose group edits, removal and authorisation requests
// the test scripts. Each call is written to calls ("add Work", "remove Work",
// "move Work Home", "remove", "auth text"); a successful edit changes the
// contact's groups as its account's answer would.
class CEditScriptedContact : public NKernel::CContact
{
public:
    CEditScriptedContact(Ptr<NKernel::CAccount> const& a_account, Uin const& a_uin);

    Ptr<defer::defer_base> addToGroup(Ptr<IZylContactGroup> const& a_group) override;
    Ptr<defer::defer_base> removeFromGroup(Ptr<IZylContactGroup> const& a_group) override;
    Ptr<defer::defer_base> move(Ptr<IZylContactGroup> const& a_from, Ptr<IZylContactGroup> const& a_to) override;
    Ptr<defer::defer_base> remove() override;
    Ptr<defer::defer_base> sendAuthorizationRequest(QString const& a_text) override;

    QStringList calls;
    CScriptedAnswers answers;
};

// A protocol account whose status synchronisation and avatar the test
// scripts; it follows its Zyl account's expected status on success. Calls
// are written to calls ("sync 7", "avatar").
class CStatusScriptedAccount : public NKernel::CAccount
{
public:
    CStatusScriptedAccount(KernelWorld const& a_world, QString const& a_uin);

    bool isEnabled() const override { return enabled; }
    // The status the test reported, not the connection's: the account has
    // no connection.
    bool IsConnected() const override { return NKernel::CPerson::status().value() > ContactStatus::Offline; }
    Ptr<defer::defer_base> syncStatus() override;
    Ptr<defer::defer_base> setAvatar(QByteArray const& a_image) override;

    bool enabled = true;
    QStringList calls;
    CScriptedAnswers answers;
};

// What the user is shown: a recording GUI core as the world's notification
// handler.
class ShownErrors
{
public:
    explicit ShownErrors(KernelWorld& a_world);
    ~ShownErrors();
    ShownErrors(ShownErrors const&) = delete;
    ShownErrors& operator=(ShownErrors const&) = delete;

    // The messages shown since the last call, oldest first.
    QStringList take();

private:
    KernelWorld& m_world;
    Ptr<CFakeGuiCore> m_guiCore;
};

// The text of scriptedRefusal for what.
QString scriptedRefusalText(QString const& a_what);

// A scripted contact of the account, cached there as the contact factory
// does, in the given groups.
Ptr<CEditScriptedContact> newEditScriptedContact(Ptr<NKernel::CAccount> const& a_account, QString const& a_uin,
    QSet<Ptr<NKernel::CZylContactGroup>> const& a_groups);
