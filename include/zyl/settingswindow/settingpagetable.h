#pragma once

#include <weftline/reference/ptr.h>
#include <zyl/gui/settingtabs.h>

#include <vector>

class CSettingsBasePage;
class ISettingsPlugin;
class QWidget;

// One page of the settings window: its index and how it is built.
struct SettingsPageEntry
{
    SettingTabs tab;
    CSettingsBasePage* (*make)(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent);
};

// The nine pages, in the order of their indexes.
std::vector<SettingsPageEntry> const& settingsPageTable();
