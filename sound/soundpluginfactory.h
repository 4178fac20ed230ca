#pragma once

#include <zyl/plugin/ipluginfactory.h>

#include <QObject>

// The root object of the library: makes the one sound plug-in.
class CSoundPluginFactory : public QObject, public IPluginFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ru.weftline.zyl.sound/0.1")

public:
    QList<Ptr<IPlugin>> create(Ptr<IZylCore> const& a_core) override;
};
