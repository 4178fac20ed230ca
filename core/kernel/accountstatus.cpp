#include "account.h"

#include "accounterrors.h"
#include "zylaccount.h"
#include "zylcore.h"
#include <weftline/application/time_seam.h>
#include <weftline/defer/defer_callbacks.h>
#include <weftline/logger/log.h>
#include <weftline/notification/notification_event.h>
#include <weftline/sequence/check_exception.h>
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>

#include <QTimerEvent>

namespace NKernel {

namespace {

QString statusKeepingText(char const* a_text)
{
    return QCoreApplication::translate("NKernel::CAccount", a_text);
}

bool isSigningOn(int a_state)
{
    return a_state == csConnecting || a_state == csLoggingIn || a_state == csLoading;
}

} // namespace

ContactStatus CAccount::expectedStatus() const
{
    // -1 means the account has no status of its own and follows the Zyl account, so the answer can
    // change between two calls. Without a Zyl account it counts as Offline.
    if (m_expectedStatus != -1)
        return m_expectedStatus;
    Ptr<CZylAccount> const zylAccount = _zylAccount();
    return zylAccount ? zylAccount->expectedStatus() : ContactStatus(ContactStatus::Offline);
}

Ptr<defer::defer_base> CAccount::setStatus(ContactStatus const& a_status)
{
    m_expectedStatus = a_status;
    setKeepExpectedStatus(true);
    // Held in a local because applying may finish at once and empty m_statusDefer; returning the
    // member could then hand the caller null.
    Ptr<defer::defer_base> const result = createStatusDefer();
    applayExpectedStatus(true);
    return result;
}

Ptr<defer::defer_base> CAccount::syncStatus()
{
    // With -1 stored, expectedStatus() asks the Zyl account again on this attempt and on every
    // later retry.
    return setStatus(-1);
}

// A single attempt: keeping goes off first, so a failure arms no retry. m_expectedStatus is left
// alone, and the caller gets the result of _setStatus() itself, not m_statusDefer. Here -1 is not
// resolved through the Zyl account but goes out as Invisible.
Ptr<defer::defer_base> CAccount::tryStatus(ContactStatus const& a_status)
{
    ZYL_ASSERT(!isWaitPassword());
    setKeepExpectedStatus(false);
    return _setStatus(a_status == -1 ? ContactStatus(ContactStatus::Invisible) : a_status);
}

bool CAccount::isKeepExpectedStatus() const
{
    return m_keepExpectedStatus;
}

bool CAccount::isWaitPassword() const
{
    return m_waitPassword;
}

void CAccount::setKeepExpectedStatus(bool a_keep)
{
    if (!a_keep) {
        LOG_TRACE << L"Отказаться от поддержке статуса";
        if (m_keepStatusTimer)
            killTimer(m_keepStatusTimer);
        m_keepStatusTimer = 0;
        m_signOnWhenDown = false;
    }
    m_keepExpectedStatus = a_keep;
}

// Acts only when wanted and real status differ, or regardless of that when forced. Keeping must be
// on.
void CAccount::applayExpectedStatus(bool a_force)
{
    ZYL_ASSERT(isKeepExpectedStatus());
    ContactStatus const expected = expectedStatus();
    Ptr<CAccount> const self = _this_ptr(this);
    // Captured with the request so that its answer can be told from the answer to a later one. On
    // a retry it is usually null, because the first failure has ended the result; null then equals
    // the null member, and the retry's error is still handled.
    Ptr<defer::defer_base> const result = m_statusDefer;
    if (expected.isConnected() && (!isConnected() || a_force)) {
        LOG_TRACE << L"Надо перейти в online";
        // The result stays pending here: askAccountPasswordAccept() applies the status again, and
        // a refusal goes through enable(false).
        if (m_waitPassword) {
            LOG_ERROR << L"Ожидаем пароль";
        } else if (isLoggedInElsewhere() && !a_force) {
            LOG_INFO << L"Аккаунт получил ошибку, после которой нельзя соединяться. Остановим поддержку статуса";
            // With keeping off no further retry is armed. A forced request, such as a new
            // setStatus(), does not enter this branch.
            setKeepExpectedStatus(false);
            statusDeferToError(NAccount::makeNonSupportedConnectonError(self));
        } else {
            Ptr<defer::defer_base> const change = _setStatus(expected);
            change->addCallback(defer::callback::_callback<void>([self, result] { self->onApplyDone(result); }));
            change->addErrback(
                defer::callback::_callback<notification::CError>([self, result](notification::CError const& a_error) {
                    self->applayExpectedStatusError(result, a_error);
                }));
        }
    } else if (!expected.isConnected() && (isConnected() || a_force)) {
        // Also unforced: an account expected offline does not stay online.
        LOG_TRACE << L"Надо перейти в offline";
        Ptr<defer::defer_base> const change = _setStatus(expected);
        change->addCallback(defer::callback::_callback<void>([self, result] { self->onApplyDone(result); }));
        change->addErrback(defer::callback::_callback<notification::CError>(
            [self, result](notification::CError const& a_error) { self->applayOfflineError(result, a_error); }));
    }
    LOG_TRACE << L"Изменять статус не надо";
}

bool CAccount::isCurrentStatusDefer(Ptr<defer::defer_base> const& a_result) const
{
    return a_result == m_statusDefer;
}

void CAccount::onApplyDone(Ptr<defer::defer_base> const& a_result)
{
    if (isCurrentStatusDefer(a_result))
        statusDeferToDone();
}

// Sorts a failed sign-on three ways: an authorization error goes to requestPassword(), a ban or a
// disabled connection stops keeping, and any other error ends the result but arms another try.
void CAccount::applayExpectedStatusError(Ptr<defer::defer_base> const& a_result, notification::CError const& a_error)
{
    if (!isCurrentStatusDefer(a_result))
        return;
    LOG_ERROR << L"При применении статуса получили ошибку";
    if (a_error == NErrors::NAccount::authorizeConnectionError) {
        LOG_ERROR << L"Ошибка подключения. Надо запросить пароль";
        requestPassword(a_error);
        return;
    }
    if (a_error == NErrors::NAccount::accountBannedError || a_error == NErrors::NAccount::disableConnectionError) {
        LOG_ERROR << L"Ошибка подключения из-за бана или отклчюения аккаунта";
        setKeepExpectedStatus(false);
        statusDeferToError(a_error);
        showApplyError(a_error);
        return;
    }
    // The retries after a lost connection fail while the server is away;
    // the user already knows that the program is trying.
    if (!isReconnectingAfterLoss())
        showApplyError(a_error);
    // The caller hears of the first failure, though the attempts go on after it without a pending
    // result.
    statusDeferToError(a_error);
    keepStatus();
}

// An error answer to an offline request still counts as success when the connection is already
// down, since the wanted state is reached.
void CAccount::applayOfflineError(Ptr<defer::defer_base> const& a_result, notification::CError const& a_error)
{
    if (!isCurrentStatusDefer(a_result))
        return;
    int const current = state();
    if (current == csDisconnected)
        statusDeferToDone();
    // A connection between states goes offline later, and its report of
    // state 1 ends the result; a ready one, or none, stays where it is.
    else if (current == csUnknown || current == csConnected)
        statusDeferToError(a_error);
}

// Posts a notice only when the error differs from the last one, so retries that fail alike stay
// quiet: errors A, A, B, A give notices A, B, A. onConnected() clears the memory, so the same
// error is shown again after a good connection.
void CAccount::showApplyError(notification::CError const& a_error)
{
    if (!m_applyStatusError || !(*m_applyStatusError == a_error))
        a_error.post_as_notify();
    m_applyStatusError = std::make_unique<notification::CError>(a_error);
}

void CAccount::keepStatus()
{
    if (!isKeepExpectedStatus())
        return;
    LOG_TRACE << L"Поддержим статус в ожидаемом состоянии";
    ContactStatus const expected = expectedStatus();
    if (!expected.isConnected() && isConnected()) {
        LOG_DEBUG << L"Ожидаемый статус - отключен. Реальное состояние - подключен";
        applayExpectedStatus(false);
    }
    if (expectedStatus().isConnected() && !isConnected()) {
        LOG_DEBUG << L"Ожидаемый статус - подключен. Реальное состояние - отключен";
        if (m_keepStatusTimer)
            killTimer(m_keepStatusTimer);
        bool const atOnce = std::exchange(m_signOnWhenDown, false);
        m_keepStatusTimer = startTimer(atOnce ? 0 : int(timeSeam::scaled(kStatusRetryInterval).count()));
    }
}

void CAccount::timerEvent(QTimerEvent* a_event)
{
    if (a_event->timerId() != m_keepStatusTimer || !m_keepStatusTimer) {
        CConnectionWriter::timerEvent(a_event);
        return;
    }
    LOG_TRACE << L"Пришло время повторно применить статус";
    // Qt timers repeat, so it is killed to fire once. A try that fails arms the next one through
    // applayExpectedStatusError().
    killTimer(m_keepStatusTimer);
    m_keepStatusTimer = 0;
    if (isKeepExpectedStatus())
        applayExpectedStatus(false);
}

// Fails the older result only if it is unanswered, with neither m_success nor m_error set. Once
// the member is replaced, late answers to the older request no longer pass isCurrentStatusDefer().
Ptr<defer::defer_base> CAccount::createStatusDefer()
{
    // The caller of the older request is superseded.
    if (m_statusDefer && !m_statusDefer->m_success && !m_statusDefer->m_error)
        m_statusDefer->error();
    m_statusDefer = _new_ptr(new defer::defer_base);
    return m_statusDefer;
}

void CAccount::statusDeferToDone()
{
    // The member is emptied before the result completes: a callback may call setStatus() and store
    // a new result, which must not be wiped afterwards. A second call finds null and does nothing.
    if (Ptr<defer::defer_base> const result = std::exchange(m_statusDefer, nullptr))
        result->done();
}

void CAccount::statusDeferToError(notification::CError const& a_error)
{
    if (Ptr<defer::defer_base> const result = std::exchange(m_statusDefer, nullptr))
        result->error(a_error);
}

Ptr<IGuiCore> CAccount::guiCore() const
{
    Ptr<CZylCore> const core = _core();
    Ptr<IZylApplication> const application = core ? core->application() : Ptr<IZylApplication>();
    return application ? application->guiCore() : Ptr<IGuiCore>();
}

void CAccount::onConnected()
{
    CConnectionWriter::onConnected();
    m_applyStatusError.reset();
    // The notice of the loss has done its work once the account is back.
    Ptr<IGuiCore> const gui = isReconnectingAfterLoss() ? guiCore() : Ptr<IGuiCore>();
    if (gui) {
        // The loss error is built again only for its header and text, which withdrawWarning()
        // takes.
        notification::CError const lost
            = NAccount::makeConnectionError(_this_ptr(this), NZylNetwork::NErrors::ConnectionLost);
        gui->withdrawWarning(notification::displayHeader(lost.header()), lost.message());
    }
    requestContactList();
    if (Ptr<CZylAccount> const zylAccount = _zylAccount())
        zylAccount->onAccountConnected(_this_ptr(this));
    // Catches a wish that changed during the sign-on: if offline is expected by now, the new
    // connection is closed again.
    keepStatus();
}

void CAccount::onDisconnected(bool a_wasConnected)
{
    // Requests the lost connection took will not be answered.
    dropAvatarRequests(this);
    if (a_wasConnected) {
        if (Ptr<CZylAccount> const zylAccount = _zylAccount())
            zylAccount->onAccountDisconnected(_this_ptr(this));
    }
    // An account asked to go offline is there now, whatever the plug-in
    // answered the request.
    if (isKeepExpectedStatus() && !expectedStatus().isConnected())
        statusDeferToDone();
    keepStatus();
}

void CAccount::requestPassword(notification::CError const& a_error)
{
    LOG_TRACE << L"Запроси пароль";
    // Set before the prompt goes up, so that a status applied while it is open does not start
    // another sign-on with the refused password.
    m_waitPassword = true;
    Ptr<IGuiCore> const gui = guiCore();
    // Without a GUI a failed result takes its place and follows the same path as a prompt that
    // could not be shown.
    Ptr<defer::defer_base> const answer = gui ? gui->askPassword(_this_ptr(this)) : defer::create_error();
    if (answer->m_error) {
        // No prompt was shown: nobody refused, the password is just wrong.
        m_waitPassword = false;
        setKeepExpectedStatus(false);
        showApplyError(a_error);
        statusDeferToError(a_error);
        return;
    }
    // The pending result stays open while the prompt is up, so the caller of setStatus() learns
    // how the sign-on with the new password ends.
    Ptr<CAccount> const self = _this_ptr(this);
    answer->addCallback(defer::callback::_callback<QString>(
        [self](QString const& a_password) { self->askAccountPasswordAccept(a_password); }));
    answer->addErrback(defer::callback::_callback<void>([self] { self->askAccountPasswordReject(); }));
}

void CAccount::askAccountPasswordAccept(QString const& a_password)
{
    LOG_INFO << L"Пользователь установил пароль";
    // Cleared before the status is applied, or applayExpectedStatus() would stop at its waiting
    // branch.
    m_waitPassword = false;
    setPassword(a_password);
    if (isKeepExpectedStatus())
        applayExpectedStatus(true);
}

void CAccount::askAccountPasswordReject()
{
    LOG_INFO << L"Пользователь отказался устанавливать пароль. Отключим аккаунт";
    m_waitPassword = false;
    enable(false);
}

void CAccount::enable(bool a_enabled)
{
    LOG_INFO << (a_enabled ? L"Включить" : L"Выключить") << L" аккаунт";
    if (!protocol())
        throw new CCheckException(
            statusKeepingText("Нельзя включить указанную учетную запись, потому что не найден подходящий протокол"));
    if (m_enabled == a_enabled)
        return;
    if (!a_enabled) {
        m_signOnWhenDown = false;
        m_statusBeforeDisable = isKeepExpectedStatus() ? m_expectedStatus : ContactStatus(ContactStatus::Offline);
        // A sign-on under way is given up too, or the account would end
        // connected behind the user's back.
        if (status().isConnected() || isSigningOn(state())) {
            setStatus(ContactStatus::Offline);
        } else if (isKeepExpectedStatus() && expectedStatus().isConnected()) {
            // Nothing connects a switched-off account: neither the retry
            // after a drop nor a password given late; the pending result
            // ends.
            setKeepExpectedStatus(false);
            statusDeferToError(NAccount::makeDisableConnectionError(_this_ptr(this)));
        }
    }
    m_enabled = a_enabled;
    emit updateProperties();
    // Switched on again, the account signs on as it was before, asking for
    // a password it does not hold.
    std::optional<ContactStatus> const before
        = a_enabled ? std::exchange(m_statusBeforeDisable, std::nullopt) : std::nullopt;
    if (!before)
        return;
    m_expectedStatus = *before;
    if (!expectedStatus().isConnected())
        return;
    // A sign-on still being given up refuses a new status until it is
    // down; the status is kept and taken up once it is.
    if (isSigningOn(state())) {
        setKeepExpectedStatus(true);
        m_signOnWhenDown = true;
    } else {
        setStatus(*before);
    }
}

} // namespace NKernel
