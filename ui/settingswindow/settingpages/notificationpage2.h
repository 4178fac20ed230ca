#pragma once

#include "settingspage.h"
#include "ui_notificationpage2.h"

class QResizeEvent;

// The pop-up notices: which events raise one, its colours with a live strip
// of the background gradient, its transparency and size, and a test pop-up.
class CNotificationPage2 : public TSettingsPage<Ui::CNotificationPage2Class>
{
    Q_OBJECT

public:
    CNotificationPage2(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent);

protected:
    void resizeEvent(QResizeEvent* a_event) override;

protected slots:
    // Only a new gradient colour repaints the strip.
    void onSettingsUpdated(QString const& a_settingName, QString const& a_settingGroup);
    void onNotifyButtonClicked();

private:
    void fillBackGradient();
};
