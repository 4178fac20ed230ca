#pragma once

#include "checkablebinding.h"

#include <QPushButton>

// A checkable button on a bool setting, such as the contact list's toggles.
class CSettingPushButton : public QPushButton, public TCheckableBinding<CSettingPushButton>
{
    Q_OBJECT
    friend class TSettingBinding<CSettingPushButton, bool>;

public:
    CSettingPushButton(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
        bool a_inverted, QWidget* a_parent = nullptr, bool a_shared = false);

public slots:
    void onSettingUpdated();
    void onStateChanged(bool a_checked);

private:
    void connectChange();
};
