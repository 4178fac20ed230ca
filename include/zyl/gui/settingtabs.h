#pragma once

// The pages of the settings window, by their index.
enum SettingTabs
{
    CommonSettingsTab = 0,
    SoundSettingsTab = 1,
    AccountsSettingsTab = 2,
    MessageWindowSettingsTab = 3,
    ContactListSettingsTab = 4,
    NotificationSettingsTab = 5,
    SecuritySettingsTab = 6,
    ConnectionSettingsTab = 7,
    HotkeysSettingsTab = 8,
};
