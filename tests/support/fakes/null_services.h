#pragma once

#include "include/weftline/smartobject/smartobject.h"
#include "include/zyl/iguicore.h"
#include "include/zyl/izylapplication.h"

class IImagePathResolver;
class IImageRepository;
class ISettingsPlugin;
class IZylContact;
class IZylCore;

// An application object and a GUI core that answer nothing; test fakes
// derive from them and override what their test needs.
class CNullZylApplication : public CSmartObjectEx<ISmartObject>, public virtual IZylApplication
{
public:
    Ptr<IZylCore> zylCore() const override;
    Ptr<IGuiCore> guiCore() const override;
    void quit() override;
    void canDestroy() override;
    int exec() override;
    Ptr<IImageRepository> imageRepository() override;
    QDateTime startTime() const override;
    int workTime() const override;
    void changeIcon() override;
    QApplication* application() override;
    Ptr<ISettingsPlugin> settings() override;
    Ptr<IImagePathResolver const> imagePathResolver() const override;
    void addIconAction(QAction*) override;
};

class CNullGuiCore : public CSmartObjectEx<ISmartObject>, public virtual IGuiCore
{
public:
    void popupWarning(QString const&, QString const&) override;
    void login() override;
    void openContactList(Ptr<IZylContact> const&) override;
    void openSettings(int, bool) override;
    void applicationrReActivate() override;
};
