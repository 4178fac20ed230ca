#include <zyl/plugin/ipluginfactory.h>

#include <QObject>

// A feature library that has no plug-in to offer.
class CEmptyPluginFactory : public QObject, public IPluginFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ru.weftline.zyl.test.empty/1.0")

public:
    QList<Ptr<IPlugin>> create(Ptr<IZylCore> const&) override { return {}; }
};

#include "empty_factory.moc"
