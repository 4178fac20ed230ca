#pragma once

#include "null_services.h"
#include <zyl/application/iimagepathresolver.h>
#include <zyl/application/iimagerepository.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/settings/isettingsplugin.h>

// The application object as the kernel and the GUI see it, with the GUI
// core, kernel core, settings plug-in, folders and pixmap cache the test
// sets.
class CFakeApplication : public CNullZylApplication
{
public:
    Ptr<IGuiCore> guiCore() const override { return gui; }
    Ptr<IZylCore> zylCore() const override { return core; }
    Ptr<ISettingsPlugin> settings() override { return settingsPlugin; }
    Ptr<IImagePathResolver const> imagePathResolver() const override { return paths; }
    Ptr<IImageRepository> imageRepository() override { return images; }

    Ptr<IGuiCore> gui;
    Ptr<IZylCore> core;
    Ptr<ISettingsPlugin> settingsPlugin;
    Ptr<IImagePathResolver const> paths;
    Ptr<IImageRepository> images;
};
