#pragma once

#include "fake_application.h"
#include "fake_kernel.h"
#include "memory_settings.h"
#include "null_services.h"
#include "recording_gui_core.h"

// Folders for the GUI: avatars named after their name, and the sounds
// folder the test gives.
class CTestPaths : public CNullImagePathResolver
{
public:
    QString avatar(QString const& a_name, bool) const override;
    QString soundsPath() const override { return sounds; }

    QString sounds;
};

// The application with a kernel core and its account manager, settings in
// memory with the program's defaults, a recording GUI core and test folders,
// over a 1280 x 800 work area at (0, 0).
struct CGuiWorld
{
    CGuiWorld();
    ~CGuiWorld();

    Ptr<CFakeApplication> application;
    Ptr<CFakeZylCore> core;
    Ptr<CFakeAccountManager> accounts;
    Ptr<CNullPluginManager> manager;
    Ptr<CMemorySettingsPlugin> settings;
    Ptr<CRecordingGuiCore> gui;
    Ptr<CTestPaths> paths;
};
