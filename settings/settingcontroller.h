#pragma once

#include <weftline/sequence/deferred_result.h>

#include <QObject>

namespace NSettings {

// Keeps a store in step with a copy elsewhere: loads once at start, retrying
// until it succeeds, then saves one interval after the last change and at
// once when stopped.
class CSettingController : public QObject
{
    Q_OBJECT
public:
    // A negative interval means 5000 ms.
    explicit CSettingController(int a_saveInterval);

    void begin();
    void stop();
    // Stops for good: pending changes are flushed now and nothing is ever
    // written again (the store's owner is gone).
    void retire();
    void modify();

    // Test seam: shorter save and load-retry intervals.
    void setIntervals(int a_saveInterval, int a_retryInterval);

protected:
    virtual sequence::deferred_result<void> load() = 0;
    virtual sequence::deferred_result<void> save() = 0;

    void timerEvent(QTimerEvent* a_event) override;

    void beginLoading();
    void successLoading();
    void catchLoadingError(sequence::exception const& a_error);
    void beginSavind();
    void successSaving();
    void catchSaveError(sequence::exception const& a_error);

    bool m_isLoaded = false;
    bool m_isModify = false;
    bool m_isLoading = false;

private slots:
    void onLoad();

private:
    // Runs a_call; a throw from it fails the result like a failed answer.
    static sequence::deferred_result<void> started(
        sequence::deferred_result<void> (CSettingController::*a_call)(), CSettingController* a_controller);

    int m_saveInterval;
    int m_retryInterval;
    bool m_stopped = false;
    bool m_retired = false;
    // One save at a time; a save that falls due meanwhile waits for it.
    bool m_isSaving = false;
    int m_saveTimer = 0;
};

} // namespace NSettings
