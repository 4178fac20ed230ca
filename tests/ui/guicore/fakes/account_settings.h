#pragma once

#include "settingsplugin.h"
#include "support/fakes/gui_world.h"

#include <QTemporaryDir>

// The settings plug-in itself in the GUI world's place of its memory one,
// with a Zyl account logged in and active, so that per-account values live
// in that account's store and files.
class CAccountSettings
{
public:
    explicit CAccountSettings(CGuiWorld& a_world);
    ~CAccountSettings();
    CAccountSettings(CAccountSettings const&) = delete;
    CAccountSettings& operator=(CAccountSettings const&) = delete;

    // A Zyl account made, and made active in the place of the one before.
    Ptr<CFakeZylAccount> login(QString const& a_name);

    QTemporaryDir folder;
    Ptr<NSettings::CSettingsPlugin> plugin;
    Ptr<CFakeZylAccount> account;

private:
    CGuiWorld& m_world;
};
