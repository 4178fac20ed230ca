#include "tests/support/fakes/null_services.h"

#include "include/zyl/iimagepathresolver.h"
#include "include/zyl/iimagerepository.h"
#include "include/zyl/izylcore.h"
#include "include/zyl/settings/isettingsplugin.h"

Ptr<IZylCore> CNullZylApplication::zylCore() const
{
    return {};
}
Ptr<IGuiCore> CNullZylApplication::guiCore() const
{
    return {};
}
void CNullZylApplication::quit() { }
void CNullZylApplication::canDestroy() { }
int CNullZylApplication::exec()
{
    return 0;
}
Ptr<IImageRepository> CNullZylApplication::imageRepository()
{
    return {};
}
QDateTime CNullZylApplication::startTime() const
{
    return {};
}
int CNullZylApplication::workTime() const
{
    return 0;
}
void CNullZylApplication::changeIcon() { }
QApplication* CNullZylApplication::application()
{
    return nullptr;
}
Ptr<ISettingsPlugin> CNullZylApplication::settings()
{
    return {};
}
Ptr<IImagePathResolver const> CNullZylApplication::imagePathResolver() const
{
    return {};
}
void CNullZylApplication::addIconAction(QAction*) { }

void CNullGuiCore::popupWarning(QString const&, QString const&) { }
void CNullGuiCore::login() { }
void CNullGuiCore::openContactList(Ptr<IZylContact> const&) { }
void CNullGuiCore::openSettings(int, bool) { }
void CNullGuiCore::applicationrReActivate() { }
