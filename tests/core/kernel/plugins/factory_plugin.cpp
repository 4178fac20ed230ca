#include <weftline/plugin/cplugin.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginfactory.h>

#include <QObject>

namespace {

// An external plug-in that, like the real ones, fills its information set
// (and so its name) in init(), then answers as it was made to.
class CExternalPlugin : public CPlugin
{
public:
    CExternalPlugin(Ptr<IPluginManager> const& a_manager, QString const& a_name, bool a_initAnswer)
        : CPlugin(a_manager)
        , m_name(a_name)
        , m_initAnswer(a_initAnswer)
    {
    }
    bool init() override
    {
        bool const base = CPlugin::init();
        setPropertyValue(QStringLiteral("name"), m_name, QStringLiteral("info"));
        return base && m_initAnswer;
    }

private:
    QString m_name;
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
