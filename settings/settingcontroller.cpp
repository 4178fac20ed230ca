/*
 * Runs the load and save cycle around the virtual load() and save(). begin() loads, retrying until
 * it works; modify() marks a change and restarts the save timer; the timer or stop() leads to
 * beginSavind(). Results come back through the success and error handlers, which set the flags and
 * start the next step. m_isLoading and m_isSaving hold each operation to one run at a time, and
 * m_isModify carries a change across both.
 */
#include "settingcontroller.h"

#include <weftline/application/time_seam.h>
#include <weftline/logger/log.h>
#include <weftline/reference/asserter.h>
#include <weftline/sequence/chain.h>
#include <weftline/sequence/guarded_pointer.h>
#include <weftline/sequence/logic_error.h>
#include <zyl/settings/settingserrors.h>

#include <QPointer>
#include <QTimer>
#include <QTimerEvent>

namespace NSettings {

namespace {
constexpr std::chrono::milliseconds kDefaultSaveInterval { 5000 };
constexpr std::chrono::milliseconds kRetryInterval { 5000 };

std::chrono::milliseconds scaled(int a_interval)
{
    return timeSeam::scaled(std::chrono::milliseconds(a_interval));
}
} // namespace

CSettingController::CSettingController(int a_saveInterval)
    : m_saveInterval(a_saveInterval < 0 ? int(kDefaultSaveInterval.count()) : a_saveInterval)
    , m_retryInterval(int(kRetryInterval.count()))
{
}

void CSettingController::setIntervals(int a_saveInterval, int a_retryInterval)
{
    m_saveInterval = a_saveInterval;
    m_retryInterval = a_retryInterval;
}

void CSettingController::begin()
{
    if (m_retired)
        return;
    m_stopped = false;
    if (!m_isLoaded)
        beginLoading();
    else if (m_isModify)
        modify();
}

void CSettingController::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    // A save before the first load would replace the stored settings with a store that has not
    // read them.
    if (m_isLoaded && m_isModify)
        beginSavind();
}

void CSettingController::retire()
{
    stop();
    m_retired = true;
    // stop() returns at once if the controller was already stopped, so a timer armed since then
    // may still be running here.
    if (m_saveTimer) {
        killTimer(m_saveTimer);
        m_saveTimer = 0;
    }
}

void CSettingController::modify()
{
    // Remembered even when no timer may start yet; successLoading() then arms it. With 5000 ms,
    // changes at 0 and 3000 lead to one save at 8000.
    m_isModify = true;
    if (!m_isLoaded || m_retired)
        return;
    if (m_saveTimer)
        killTimer(m_saveTimer);
    // Coarse timers may fire 5 % early; the intervals are part of the contract.
    m_saveTimer = startTimer(scaled(m_saveInterval), Qt::PreciseTimer);
}

// The call through the member pointer still reaches the subclass's override. Without the catch, a
// throw would leave m_isLoading or m_isSaving set and block later runs.
sequence::deferred_result<void> CSettingController::started(
    sequence::deferred_result<void> (CSettingController::*a_call)(), CSettingController* a_controller)
{
    try {
        return (a_controller->*a_call)();
    } catch (...) {
        return sequence::makeException<void>(sequence::capture_exception());
    }
}

void CSettingController::beginLoading()
{
    LOG_INFO << L"Начать цикл загрузки настроек";
    if (m_isLoading) {
        LOG_INFO << L"В данным момент уже происходит загрузка настроек";
        return;
    }
    m_isLoading = true;
    onLoad();
}

void CSettingController::onLoad()
{
    ZYL_ASSERT(m_isLoading);
    ZYL_ASSERT(!m_isLoaded);
    if (m_stopped || m_retired) {
        LOG_INFO << L"Прервать загрузку настроек в связи с отановкой контроллера";
        // Lets a later begin() start a new loading cycle.
        m_isLoading = false;
        return;
    }
    LOG_DEBUG << L"Попробовать загрузить настройки";
    QPointer<CSettingController> self(this);
    sequence::node<void, void>(started(&CSettingController::load, this))
        .try_([self] { sequence::guarded(self)->successLoading(); })
        .catch_([self](sequence::exception const& a_error) { sequence::guarded(self)->catchLoadingError(a_error); });
}

void CSettingController::successLoading()
{
    LOG_INFO << L"Настройки загруженны успешно";
    m_isLoading = false;
    m_isLoaded = true;
    if (m_isModify)
        modify();
}

void CSettingController::catchLoadingError(sequence::exception const& a_error)
{
    LOG_ERROR << L"Ошибка загрузки настроек " << sequence::info(a_error);
    // m_isLoading stays set through the pause, so begin() cannot start a second chain of retries.
    QTimer::singleShot(scaled(m_retryInterval), Qt::PreciseTimer, this, &CSettingController::onLoad);
}

void CSettingController::timerEvent(QTimerEvent* a_event)
{
    if (a_event->timerId() == m_saveTimer && m_saveTimer)
        beginSavind();
}

void CSettingController::beginSavind()
{
    LOG_INFO << L"Начать сохранение данных";
    ZYL_ASSERT(m_isModify);
    if (m_saveTimer) {
        killTimer(m_saveTimer);
        m_saveTimer = 0;
    }
    // The running save may miss the newest change. m_isModify stays set, and the handler of that
    // save arms the timer again.
    if (m_isSaving)
        return;
    // Cleared before save() runs, so that a change arriving during it sets the flag anew and is
    // not lost.
    m_isModify = false;
    m_isSaving = true;
    QPointer<CSettingController> self(this);
    sequence::node<void, void>(started(&CSettingController::save, this))
        .try_([self] { sequence::guarded(self)->successSaving(); })
        .catch_([self](sequence::exception const& a_error) { sequence::guarded(self)->catchSaveError(a_error); });
}

void CSettingController::successSaving()
{
    LOG_INFO << L"Настройки записаны успешно";
    m_isSaving = false;
    ZYL_ASSERT(m_isLoaded && !m_isLoading);
    if (m_isModify)
        modify();
}

void CSettingController::catchSaveError(sequence::exception const& a_error)
{
    LOG_ERROR << L"Проблемы при записи настроек " << sequence::info(a_error);
    m_isSaving = false;
    // This error asks for a fresh load. m_isLoaded has to drop first, since onLoad() expects it to
    // be false.
    if (dynamic_cast<SettingsMustReload const*>(a_error.get())) {
        m_isLoaded = false;
        ZYL_ASSERT(!m_isLoading);
        beginLoading();
        return;
    }
    ZYL_ASSERT(m_isLoaded && !m_isLoading);
    // Marks the data as changed again, so the failed save is repeated after one save interval.
    modify();
}

} // namespace NSettings
