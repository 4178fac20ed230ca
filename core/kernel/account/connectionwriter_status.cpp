/*
 * Carries out status changes and remembers at most one further wish. m_settingStatus holds the
 * status being set and m_planedStatus the one wanted next, with -1 standing for none;
 * m_statusResult and m_planedStatusResult report how each ended. A request with nothing in
 * progress or planned is sent at once, and a different one during a change becomes the plan, which
 * starts when that change succeeds and fails when it fails. Offline does not wait for either.
 * Callers get defers made from the sequence results.
 */
#include "account/connectionwriter.h"

#include "account.h"
#include "account/writererrors.h"
#include "accounterrors.h"
#include "actionmanager.h"
#include <weftline/logger/log.h>
#include <weftline/sequence/chain.h>
#include <weftline/sequence/logic_error.h>

namespace NKernel {

namespace {

using NZylNetwork::NErrors::ProtocolErrors;

bool isSettledState(int a_state)
{
    return a_state == csDisconnected || a_state == csConnected;
}

} // namespace

Ptr<defer::defer_base> CConnectionWriter::_setStatus(ContactStatus a_status)
{
    LOG_INFO << L"Уставноить статус " << a_status;
    Ptr<CAccount> const account = _account();
    if (!account->isEnabled()) {
        LOG_DEBUG << L"Аккаунт " << account->id().toStdWString() << L" disabled";
        return defer::create_error(NAccount::makeDisableConnectionError(account));
    }
    if (!hasConnection()) {
        LOG_DEBUG << L"Протокол аккаунта " << account->id().toStdWString() << L" не поддерживается";
        return defer::create_error(NAccount::makeNonSupportedConnectonError(account));
    }
    if (a_status == ContactStatus::Offline) {
        // Offline goes ahead of everything, also of a change in progress.
        LOG_INFO << L"Запрошен переход в offline";
        if (isPlanSetStatus()) {
            LOG_INFO << L"Сообщим что планируемый ранее переход не удался не удалось";
            cancelPlanedStatus();
        }
        return statusRequestResult(startSetStatus(a_status));
    }
    if (m_settingStatus == -1) {
        LOG_INFO << L"В данный момент статус не устанавливается";
        if (!isPlanSetStatus())
            return statusRequestResult(startSetStatus(a_status));
        // The change in front of the plan has just ended; the plan is about
        // to be taken up.
        if (a_status == m_planedStatus)
            return makeDefer(m_planedStatusResult);
        // Only the plan's value and result are replaced: the chain attached by planSetStatus is
        // still to run and takes up whatever plan it finds.
        cancelPlanedStatus();
        m_planedStatus = a_status;
        m_planedStatusResult = sequence::deferred_result_controller<void>();
        return statusRequestResult(m_planedStatusResult);
    }
    if (a_status == m_settingStatus) {
        LOG_INFO << L"Переход в устанавливаемый статус";
        // The last wish wins: a plan for another status is given up.
        if (isPlanSetStatus())
            cancelPlanedStatus();
        return statusRequestResult(m_statusResult);
    }
    // While A is being set, a request for B plans B; a later one for C fails B's result as
    // cancelled and plans C; a repeated C joins that plan.
    if (isPlanSetStatus()) {
        if (a_status == m_planedStatus) {
            LOG_INFO << L"Переход в заплонированный статус";
            return makeDefer(m_planedStatusResult);
        }
        LOG_INFO << L"Сбросить планирование";
        cancelPlanedStatus();
    }
    return planSetStatus(a_status);
}

Ptr<defer::defer_base> CConnectionWriter::changeXStatus()
{
    if (!isConnectionReady())
        return defer::create_error(accountNotReadyError());
    if (statusIcon() == xStatusIcon() && statusText() == xStatusText() && statusTextHeader() == xStatusHeader())
        return defer::create_success();
    CActionManager* const actions = _actionManager();
    if (!actions)
        return defer::create_error(accountNotReadyError());
    Action const action = actions->createAction({});
    connection()->changeXStatus(action.cookie);
    return action.callbackDefer;
}

bool CConnectionWriter::isPlanSetStatus() const
{
    return m_planedStatus != -1;
}

void CConnectionWriter::setSettingStatus(ContactStatus a_status)
{
    m_settingStatus = a_status;
}

void CConnectionWriter::unsetSettingStatus()
{
    m_settingStatus = -1;
}

sequence::deferred_result<void> CConnectionWriter::startSetStatus(ContactStatus a_status)
{
    // Set at once, so that a request made before the chain reaches its first step already sees
    // this change. The first step sets it again, in case the end of an earlier change has cleared
    // it meanwhile.
    m_settingStatus = a_status;
    Ptr<CAccount> const self = _account();
    // The last step clears the setting status after a failure too, or later requests would be
    // planned behind a change already over.
    m_statusResult = sequence::new_started()
                         .try_([self, a_status] { self->setSettingStatus(a_status); })
                         .dtry_([self, a_status] { return self->sendSetStatus(a_status); })
                         .finalize_([self] { self->unsetSettingStatus(); });
    return m_statusResult;
}

// Records the plan and hangs its start on the result of the change in progress. Success leads to
// proccessPlanedSetStatus; a failure ends the plan with the same failure.
Ptr<defer::defer_base> CConnectionWriter::planSetStatus(ContactStatus a_status)
{
    LOG_INFO << L"Заплонируем переход в новый статус";
    m_planedStatus = a_status;
    m_planedStatusResult = sequence::deferred_result_controller<void>();
    Ptr<CAccount> const self = _account();
    sequence::node<void, void>(m_statusResult)
        .dtry_([self] { return self->proccessPlanedSetStatus(); })
        .catch_([self](sequence::exception const& a_exception) { self->planedStatusCantProcessed(a_exception); });
    return statusRequestResult(m_planedStatusResult);
}

sequence::deferred_result<void> CConnectionWriter::sendSetStatus(ContactStatus a_status)
{
    LOG_DEBUG << L"Отправить команду на изменение статуса на " << a_status;
    // A connecting connection still reports offline, so only a settled one
    // can be taken at its word.
    if (isSettledState(state()) && connection()->status() == a_status) {
        LOG_DEBUG << L"Статус тот же самый сейчас. Менять не надо";
        return sequence::makeResult();
    }
    Ptr<CAccount> const account = _account();
    Action const action = actionManager().createAction(
        [account](ProtocolErrors a_code, QString const&) { return NAccount::makeConnectionError(account, a_code); });
    connection()->setStatus(a_status, action.cookie);
    return sequence::node<void, void>(action.result).catch_([account](sequence::exception const& a_exception) {
        sendSetStatusToOldError(a_exception, account);
    });
}

sequence::deferred_result<void> CConnectionWriter::proccessPlanedSetStatus()
{
    // Replaced plans leave their chains attached to the same change. The first chain to run takes
    // the newest plan, so the others arrive here with nothing to do.
    if (!isPlanSetStatus()) {
        LOG_TRACE << L"Нет заплонированной смены статуса";
        return sequence::makeResult();
    }
    LOG_INFO << L"Выполнить планированное изменение статуса на " << m_planedStatus.value();
    // The plan's status and result are copied and the slot is freed before the change starts, so a
    // request that comes during it can be planned without touching this one.
    ContactStatus const planed = m_planedStatus;
    m_planedStatus = -1;
    sequence::deferred_result_controller<void> const plan = m_planedStatusResult;
    // The change before may already have brought the account to the planned status; the plan then
    // succeeds with nothing sent.
    if (status() == planed) {
        LOG_INFO << L"Все подходит, планировать не надо";
        plan.toResult();
        return sequence::makeResult();
    }
    // The plan's own result now stands for the change in progress, so requests for the same status
    // join it and later plans wait on it.
    m_statusResult = plan;
    m_settingStatus = planed;
    Ptr<CAccount> const self = _account();
    // The setting status is cleared before the plan's result completes, so whoever reacts to that
    // result no longer finds this change marked as in progress.
    sequence::new_started()
        .try_([self, planed] { self->setSettingStatus(planed); })
        .dtry_([self, planed] { return self->sendSetStatus(planed); })
        .finalize_([self] { self->unsetSettingStatus(); })
        .try_([self, plan] { self->endPlanedStatus(plan); })
        .catch_(
            [self, plan](sequence::exception const& a_exception) { self->endPlanedStatusError(a_exception, plan); });
    return m_statusResult;
}

void CConnectionWriter::endPlanedStatus(sequence::deferred_result_controller<void> const& a_plan)
{
    LOG_INFO << L"Заплонированое изменение статуса прошло успешно";
    a_plan.toResult();
}

void CConnectionWriter::endPlanedStatusError(
    sequence::exception const& a_exception, sequence::deferred_result_controller<void> const& a_plan)
{
    LOG_INFO << L"Заплонирвоание изменение статуса не удалось";
    a_plan.toException(a_exception);
}

void CConnectionWriter::planedStatusCantProcessed(sequence::exception const& a_exception)
{
    LOG_ERROR << L"Планирвоание изменение статуса не может быть произведено: "
              << sequence::info(a_exception).toStdWString();
    // A failure of the plan's own change also arrives here, after its result has been failed;
    // without a newer plan there is nothing left to fail.
    if (!isPlanSetStatus())
        return;
    m_planedStatus = -1;
    m_planedStatusResult.toException(a_exception);
}

void CConnectionWriter::cancelPlanedStatus()
{
    m_planedStatus = -1;
    m_planedStatusResult.toException(
        sequence::exception(new notification::CError(NAccount::makeSetStatusCanceled(_account()))));
}

// Rewords a block by the server with the account's caption and protocol; toAccountBlockedError
// rethrows other failures as they are. Both strings are copied into the chain, which therefore
// does not need the account to build the text.
Ptr<defer::defer_base> CConnectionWriter::statusRequestResult(sequence::deferred_result<void> const& a_change)
{
    QString const caption = this->caption();
    QString const protocolName = _account()->protocolName();
    return makeDefer(
        sequence::node<void, void>(a_change).catch_([caption, protocolName](sequence::exception const& a_exception) {
            toAccountBlockedError(a_exception, caption, protocolName);
        }));
}

} // namespace NKernel
