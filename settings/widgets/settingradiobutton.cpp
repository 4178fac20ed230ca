/*
 * Lets one radio button stand for one value of an int setting. It is checked when the setting
 * equals m_value, and it writes m_value when it becomes checked.
 */
#include "settingradiobutton.h"

SettingRadioButton::SettingRadioButton(QWidget* a_parent)
    : QRadioButton(a_parent)
{
}

SettingRadioButton::SettingRadioButton(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key,
    QString const& a_group, int a_value, QWidget* a_parent, bool a_shared)
    : QRadioButton(a_parent)
{
    init(a_settings, a_key, a_group, a_value, a_shared);
}

void SettingRadioButton::init(
    Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group, int a_value, bool a_shared)
{
    if (m_settingControl)
        return;
    // Set before attach(), which compares the setting with it at once.
    m_value = a_value;
    attach(a_settings, a_key, a_group, a_shared);
}

bool SettingRadioButton::controlValue() const
{
    return isChecked();
}

void SettingRadioButton::setControlValue(int a_value)
{
    // With m_value 2, a setting of 2 checks the button and a setting of 1 asks to uncheck it. In
    // an exclusive group Qt unchecks a button only when another one is checked.
    bool const checked = a_value == m_value;
    if (isChecked() != checked)
        setChecked(checked);
}

void SettingRadioButton::onSettingUpdated()
{
    showSetting();
}

// Only the button that becomes checked writes; the one it unchecks keeps quiet.
void SettingRadioButton::onStateChanged(bool a_checked)
{
    if (a_checked)
        setSettingValue(m_value);
}

void SettingRadioButton::connectChange()
{
    ZYL_ASSERT(connect(this, SIGNAL(toggled(bool)), this, SLOT(onStateChanged(bool))));
}
