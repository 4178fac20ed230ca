#pragma once

#include "core/kernel/fakeprotocol/fakeprotocolcontrol.h"
#include "kernel_world.h"
#include "support/fakes/null_services.h"
#include <weftline/defer/defer_base.h>
#include <weftline/notification/notification_error.h>
#include <weftline/sequence/deferred_result.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// What became of a result so far: nothing yet, success, or the failure (the
// error of an older result, the exception of a step chain).
struct ResultOutcome
{
    // An older result that failed without an error has none.
    bool failedWith(notification::CErrorFactory const& a_kind) const { return failed && error && *error == a_kind; }
    QString message() const { return error ? error->message() : QString(); }

    bool done = false;
    bool failed = false;
    // Errors keep their kind when assigned, so each is kept as made.
    std::shared_ptr<notification::CError const> error;
    sequence::exception exception;
};

std::shared_ptr<ResultOutcome> watchResult(Ptr<defer::defer_base> const& a_result);
// Delivers posted events round after round, as deep as the kernel's step
// chains go.
void settleEvents();
std::shared_ptr<ResultOutcome> watchResult(sequence::deferred_result<void> const& a_result);
// The statuses a_connection was asked to set, in order.
QList<int> sentStatuses(IFakeConnectionControl const& a_connection);

// The GUI core of the account tests: it prompts for a password as the test
// scripts it, and keeps the pop-ups that the user notifications show.
class CAccountGuiCore : public CNullGuiCore
{
public:
    enum EPrompt
    {
        // The prompt stays open until the test answers it.
        PromptShown,
        // As for an account outside the active Zyl account: the answer has
        // already failed.
        PromptNotShown,
    };

    Ptr<defer::defer_base> askPassword(Ptr<IAccount> a_account) override;
    void popupWarning(QString const& a_title, QString const& a_text) override;
    // Takes the text off the pop-ups still shown.
    void withdrawWarning(QString const& a_title, QString const& a_text) override;

    // Both answer the open prompt; false when none is open.
    bool givePassword(QString const& a_password);
    bool refusePassword();

    EPrompt prompt = PromptShown;
    int passwordRequests = 0;
    // The texts of the pop-ups, oldest first.
    QStringList popups;
    // The texts of the pop-ups shown and not withdrawn.
    QStringList shown;

private:
    Ptr<defer::defer_base> m_openPrompt;
};

// The kernel world with the fake protocol's control, the account GUI core
// as the application's GUI core and as the handler of user notifications,
// and protocol accounts of "fake://" made by the account factory and
// attached to the Zyl account. Over another installation prefix the control
// is null and accounts are made with makeAccount()'s protocol.
class AccountWorld
{
public:
    AccountWorld();
    explicit AccountWorld(QString const& a_prefix);
    ~AccountWorld();
    AccountWorld(AccountWorld const&) = delete;
    AccountWorld& operator=(AccountWorld const&) = delete;

    Ptr<NKernel::CAccount> makeAccount(QString const& a_uin,
        Protocol const& a_protocol = Protocol(QStringLiteral("fake://")),
        Network const& a_network = Network(QStringLiteral("fake")));
    // The fake connection the last account made got.
    IFakeConnectionControl& lastConnection() const;
    // Runs the event loop until the condition holds, for at most five
    // seconds of it.
    bool waitFor(std::function<bool()> const& a_condition) const;
    // Delivers what is posted, then the pop-ups shown since the last call.
    QStringList takePopups();
    // The operations the connection was called with, in order.
    static QStringList operations(IFakeConnectionControl const& a_connection);

    KernelWorld kernel;
    Ptr<CAccountGuiCore> gui;
    IFakeProtocolControl* control = nullptr;
};
