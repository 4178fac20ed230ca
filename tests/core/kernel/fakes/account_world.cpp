/*
 * Builds a kernel for account tests and puts its outside partners into the test's hands.
 * AccountWorld links the kernel's application to a test GUI, which leaves password prompts open
 * until the test answers them and collects warnings, and finds the control of the fake protocol.
 * watchResult() turns a deferred result into flags that can be read at any time, and
 * settleEvents() delivers queued events before a test looks at their effects.
 */
#include "account_world.h"

#include "factory/accountfactory.h"
#include "support/event_wait.h"
#include "support/test_application.h"
#include <weftline/defer/defer_callbacks.h>
#include <zyl/protocol/iprotocol.h>
#include <zyl/protocol/iprotocolplugin.h>

std::shared_ptr<ResultOutcome> watchResult(Ptr<defer::defer_base> const& a_result)
{
    auto const outcome = std::make_shared<ResultOutcome>();
    // The callbacks share ownership of the outcome, so it is still there to write to if the result
    // finishes after the test has dropped its copy.
    a_result->addCallback(defer::callback::_callback<void>([outcome] { outcome->done = true; }));
    a_result->addErrback(
        defer::callback::_callback<notification::CError>([outcome](notification::CError const& a_error) {
            outcome->failed = true;
            // A failure may come without a reason: then failed is set and error stays null, so
            // failed is the one to ask whether it went wrong.
            if (a_error != notification::NoError)
                outcome->error = std::make_shared<notification::CError const>(a_error);
        }));
    return outcome;
}

std::shared_ptr<ResultOutcome> watchResult(sequence::deferred_result<void> const& a_result)
{
    auto const outcome = std::make_shared<ResultOutcome>();
    a_result.add_callback([outcome] { outcome->done = true; });
    a_result.add_exception_callback([outcome](sequence::exception const& a_exception) {
        outcome->failed = true;
        outcome->exception = a_exception;
    });
    return outcome;
}

QList<int> sentStatuses(IFakeConnectionControl const& a_connection)
{
    QList<int> statuses;
    for (FakeCall const& call : a_connection.calls()) {
        // Relies on the status being the first recorded argument; front() needs at least one.
        if (call.operation == QLatin1String("setStatus"))
            statuses.append(call.arguments.front().toInt());
    }
    return statuses;
}

void settleEvents()
{
    // Repeated so that events posted while others are handled get delivered as well, and bounded
    // so that events which keep posting new ones cannot hang the test.
    for (int round = 0; round < 64; ++round)
        QCoreApplication::sendPostedEvents();
}

Ptr<defer::defer_base> CAccountGuiCore::askPassword(Ptr<IAccount>)
{
    ++passwordRequests;
    // The request is counted even when no prompt is shown; the caller then gets a result that has
    // already failed, and there is nothing for the test to answer.
    if (prompt == PromptNotShown)
        return defer::create_error();
    m_openPrompt = _new_ptr(new defer::defer_base);
    return m_openPrompt;
}

void CAccountGuiCore::popupWarning(QString const&, QString const& a_text)
{
    // Two lists on purpose: popups records each warning until takePopups(), while shown loses a
    // text again when it is withdrawn.
    popups.append(a_text);
    shown.append(a_text);
}

void CAccountGuiCore::withdrawWarning(QString const&, QString const& a_text)
{
    shown.removeAll(a_text);
}

bool CAccountGuiCore::givePassword(QString const& a_password)
{
    // The prompt is cleared before it is answered: done() runs callbacks that may ask for a
    // password again, and clearing afterwards would throw away that new prompt.
    Ptr<defer::defer_base> const open = std::exchange(m_openPrompt, nullptr);
    if (!open)
        return false;
    open->done(a_password);
    return true;
}

bool CAccountGuiCore::refusePassword()
{
    Ptr<defer::defer_base> const open = std::exchange(m_openPrompt, nullptr);
    if (!open)
        return false;
    open->error();
    return true;
}

AccountWorld::AccountWorld()
    : AccountWorld(fakeProtocolPrefix())
{
}

AccountWorld::AccountWorld(QString const& a_prefix)
    : kernel(a_prefix)
    , gui(_new_ptr(new CAccountGuiCore))
{
    kernel.application->gui = gui;
    CTestApplication::instance()->setNotificationHandler(kernel.application);
    // The plug-in interface is not itself a QObject, so dynamic_cast first crosses to the QObject
    // part of the same object, where qobject_cast can look up the control interface.
    if (IProtocol* const protocol = kernel.plugins().protocolBySign(QStringLiteral("fake://")))
        control = qobject_cast<IFakeProtocolControl*>(dynamic_cast<QObject*>(protocol->plugin()));
}

AccountWorld::~AccountWorld()
{
    // Events still queued are delivered while the GUI and the notification handler are in place;
    // only then are both detached.
    settleEvents();
    CTestApplication::instance()->setNotificationHandler(Ptr<IZylApplication>());
    kernel.application->gui = nullptr;
}

Ptr<NKernel::CAccount> AccountWorld::makeAccount(
    QString const& a_uin, Protocol const& a_protocol, Network const& a_network)
{
    NKernel::CAccountFactory& factory = *kernel.manager()._accountFactory();
    Ptr<NKernel::CAccount> const account = factory._create(AccountUin(a_uin), a_protocol, a_network, kernel.zylAccount);
    // Attaches the account as well, so tests get one that is already in the contact list.
    factory._attach(account, kernel.zylAccount);
    return account;
}

IFakeConnectionControl& AccountWorld::lastConnection() const
{
    // Needs at least one live connection: with a count of 0 the index would be -1.
    return *control->connection(control->connectionCount() - 1);
}

bool AccountWorld::waitFor(std::function<bool()> const& a_condition) const
{
    return eventWait::until(a_condition);
}

QStringList AccountWorld::takePopups()
{
    // Warnings still on their way are let in first; the exchange then empties the list, so the
    // next call returns only newer ones.
    settleEvents();
    return std::exchange(gui->popups, QStringList());
}

QStringList AccountWorld::operations(IFakeConnectionControl const& a_connection)
{
    QStringList names;
    for (FakeCall const& call : a_connection.calls())
        names.append(call.operation);
    return names;
}
