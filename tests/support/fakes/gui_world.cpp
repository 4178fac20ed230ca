/*
 * Builds the fakes into one linked application and takes it apart again. Construction runs from
 * application to core to manager to settings, each needing the one before; the cross links follow
 * once the objects exist. The work area is process-wide state, set for the life of the world.
 */
#include "gui_world.h"

#include <zyl/controls/workarea.h>
#include <zyl/settings/defaultsettings.h>

QString CTestPaths::avatar(QString const& a_name, bool) const
{
    // The flag is ignored: "bob" gives "/avatars/bob.png" either way.
    return QStringLiteral("/avatars/%1.png").arg(a_name);
}

// Members are initialised in the order the struct declares them, so reordering the fields there
// could pass a parent that is not built yet.
CGuiWorld::CGuiWorld()
    : application(_new_ptr(new CFakeApplication))
    , core(_new_ptr(new CFakeZylCore(application)))
    , accounts(_new_ptr(new CFakeAccountManager))
    , manager(_new_ptr(new CNullPluginManager(core)))
    , settings(_new_ptr(new CMemorySettingsPlugin(manager)))
    , gui(_new_ptr(new CRecordingGuiCore(application)))
    , paths(_new_ptr(new CTestPaths))
{
    NSettings::registerDefaultSettings(settings);
    core->accounts = accounts;
    core->manager = Ptr<IPluginManager>(manager);
    application->core = core;
    application->settingsPlugin = settings;
    application->gui = gui;
    application->paths = paths;
    NControls::setWorkArea(QRect(0, 0, 1280, 800));
}

CGuiWorld::~CGuiWorld()
{
    // Drops the override, so that a later test does not inherit the 1280 x 800 area.
    NControls::setWorkArea(std::nullopt);
    // These objects were built with the application above them as parent, so its pointers back to
    // them would close ownership loops. The paths take no parent and can stay.
    application->gui = nullptr;
    application->settingsPlugin = nullptr;
    application->core = nullptr;
}
