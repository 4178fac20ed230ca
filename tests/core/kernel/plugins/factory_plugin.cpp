#include <weftline/plugin/cplugin.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginfactory.h>

#include <QObject>

namespace {

// An external plug-in whose init() answers as it was made to.
class CExternalPlugin : public CPlugin
{
public:
    CExternalPlugin(Ptr<IPluginManager> const& a_manager, QString const& a_name, bool a_initAnswer)
        : CPlugin(a_manager)
        , m_initAnswer(a_initAnswer)
    {
        setPropertyValue(QStringLiteral("name"), a_name, QStringLiteral("info"));
    }
    bool init() override { return CPlugin::init() && m_initAnswer; }

private:
    bool m_initAnswer;
};

} // namespace

// Makes "external good" and "external broken", whose init() fails.
class CTestPluginFactory : public QObject, public IPluginFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ru.weftline.zyl.test.factory/1.0")

public:
    QList<Ptr<IPlugin>> create(Ptr<IZylCore> const& a_core) override
    {
        Ptr<IPluginManager> const manager = a_core->pluginManager();
        return { _new_ptr<IPlugin>(new CExternalPlugin(manager, QStringLiteral("external good"), true)),
            _new_ptr<IPlugin>(new CExternalPlugin(manager, QStringLiteral("external broken"), false)) };
    }
};

#include "factory_plugin.moc"
