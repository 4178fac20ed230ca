#include <weftline/plugin/cplugin.h>
#include <zyl/gui/settingtabs.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginfactory.h>

#include <QCheckBox>
#include <QLabel>
#include <QObject>
#include <QVariant>

namespace {

QString const kPluginName = QStringLiteral("pageWidgets");

// Answers two widgets for the sound page, as the sound plug-in does, and
// none for the other pages; every page it was asked for is kept, in order,
// in its property "askedPages".
class CPageWidgetsPlugin : public CPlugin
{
public:
    using CPlugin::CPlugin;

    bool init() override
    {
        bool const base = CPlugin::init();
        setPropertyValue(QStringLiteral("name"), kPluginName, QStringLiteral("info"));
        return base;
    }

    QList<QWidget*> settingWidgetsForSpecialPage(int a_page) override
    {
        setProperty("askedPages", property("askedPages").toList() << a_page);
        if (a_page != SoundSettingsTab)
            return {};
        auto* const first = new QLabel(QStringLiteral("first of the plug-in"));
        first->setObjectName(QStringLiteral("pluginFirst"));
        auto* const second = new QCheckBox(QStringLiteral("second of the plug-in"));
        second->setObjectName(QStringLiteral("pluginSecond"));
        return { first, second };
    }
};

} // namespace

class CPageWidgetsFactory : public QObject, public IPluginFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "ru.weftline.zyl.test.pagewidgets/1.0")

public:
    QList<Ptr<IPlugin>> create(Ptr<IZylCore> const& a_core) override
    {
        return { _new_ptr<IPlugin>(new CPageWidgetsPlugin(a_core->pluginManager())) };
    }
};

#include "pagewidgets_plugin.moc"
