#pragma once

#include <zyl/plugin/ipluginfactory.h>

#include <QObject>

namespace NSmiles {

// The root object of the library: makes the one smiles plug-in.
class CSmilesPluginFactory : public QObject, public IPluginFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ru.weftline.zyl.smiles/0.1")

public:
    QList<Ptr<IPlugin>> create(Ptr<IZylCore> const& a_core) override;
};

} // namespace NSmiles
