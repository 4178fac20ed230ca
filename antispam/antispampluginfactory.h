#pragma once

#include <zyl/plugin/ipluginfactory.h>

#include <QObject>

namespace NAntiSpam {

// The root object of the library: makes the one anti-spam plug-in.
class CAntiSpamPluginFactory : public QObject, public IPluginFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ru.weftline.zyl.antispam/0.1")

public:
    QList<Ptr<IPlugin>> create(Ptr<IZylCore> const& a_core) override;
};

} // namespace NAntiSpam
