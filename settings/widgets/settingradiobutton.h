#pragma once

#include "settingbinding.h"

#include <QRadioButton>

// One choice of an int setting: checked exactly when the setting holds the
// button's value. Several buttons on one key edit one integer.
class SettingRadioButton : public QRadioButton, public TSettingBinding<SettingRadioButton, int>
{
    Q_OBJECT
    friend class TSettingBinding<SettingRadioButton, int>;

public:
    explicit SettingRadioButton(QWidget* a_parent = nullptr);
    SettingRadioButton(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
        int a_value, QWidget* a_parent = nullptr, bool a_shared = false);

    // A bound button ignores a second init.
    void init(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group, int a_value,
        bool a_shared = false);

    bool controlValue() const;
    void setControlValue(int a_value);

public slots:
    void onSettingUpdated();
    void onStateChanged(bool a_checked);

private:
    void connectChange();

    int m_value = 0;
};
