#include "settings_world.h"

#include "core/kernel/fakes/builtin_factories.h"
#include "settingswidget.h"
#include "settingswindowplugin.h"
#include <zyl/paths/imagerepository.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>
#include <zyl/settingswindow/settingsbasepage.h>
#include <zyl/settingswindow/settingswindowplugin.h>

#include <QCoreApplication>
#include <QImage>
#include <QMovie>
#include <QStackedWidget>
#include <QTreeWidget>

QList<QPair<QString, QString>> CRecordingSoundCore::eventsList()
{
    return { { QStringLiteral("Подключение к сети"), QStringLiteral("connect") },
        { QStringLiteral("Отключение от сети"), QStringLiteral("disconnect") },
        { QStringLiteral("Новое сообщение"), QStringLiteral("newmessage") } };
}

void CRecordingSoundCore::registerEvents(ISettingsPlugin& a_settings)
{
    for (auto const& event : eventsList())
        a_settings.registerSharedSetting(event.second, true, NSettings::NSound::groupName);
}

CThreeSmiles::CThreeSmiles()
{
    for (Qt::GlobalColor const colour : { Qt::red, Qt::green, Qt::blue }) {
        QImage picture(maximumSize(), QImage::Format_ARGB32);
        picture.fill(colour);
        // The number of smiles made so far names the file: 0.png, 1.png, 2.png.
        QString const path = m_folder.filePath(QStringLiteral("%1.png").arg(m_smiles.size()));
        picture.save(path);
        auto* const smile = new QMovie(path);
        smile->jumpToFrame(0);
        m_smiles.append(smile);
    }
}

CThreeSmiles::~CThreeSmiles()
{
    // The movies go before m_folder, a member destroyed after this body, removes the files they
    // read.
    qDeleteAll(m_smiles);
}

CFakeAntiSpam::CFakeAntiSpam(Ptr<IPluginManager> const& a_manager, ISettingsPlugin& a_settings)
    : CPlugin(a_manager)
{
    setPropertyValue(QStringLiteral("name"), NPluginNames::antiSpam, QString::fromLatin1(pluginInfoProperties));
    using namespace NSettings::NSecurity;
    a_settings.registerSetting(useSecurityQuestion, true, groupName);
    a_settings.registerSetting(acceptMessagesFromMyContactsOnly, false, groupName);
}

// gui is declared before kernel, so it already exists when the kernel takes it. The fake anti-spam
// plug-in is added and prepared before the window plug-in is created.
SettingsWindowWorld::SettingsWindowWorld(bool a_withAntiSpam)
    : kernel({ QStringLiteral(ZYL_PAGE_WIDGETS_LIBRARY) }, gui, { QStringLiteral(ZYL_TEST_TRANSLATIONS) },
        { { NPluginNames::secret, [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> {
               return _new_ptr<ISecretPlugin>(new CKeptSecrets(a_core->pluginManager(), builtinWorld().secret));
           } } })
{
    kernel.application->paths = kernel.core->imagePathResolver();
    kernel.application->images = _new_ptr<IImageRepository>(new CImageRepository(kernel.application));
    gui->sounds->registerEvents(*settings());
    if (a_withAntiSpam) {
        kernel.plugins().addPlugin(_new_ptr<IPlugin>(new CFakeAntiSpam(kernel.core->pluginManager(), *settings())));
        kernel.plugins().preparePlugins();
    }
    plugin = gCreateSettingsWindowPlugin(kernel.core);
    plugin->init();
}

SettingsWindowWorld::~SettingsWindowWorld()
{
    // Comes first because window() goes through plugin; without an open window this deletes null,
    // which does nothing.
    delete window();
    plugin = nullptr;
    kernel.application->images = nullptr;
}

CSettingsWidget* SettingsWindowWorld::window() const
{
    return dynamic_cast<CSettingsWindowPlugin&>(*plugin).window();
}

QTreeWidget* SettingsWindowWorld::tree() const
{
    // Direct children only, since the settings pages hold trees named "m_treeWidget" too.
    return window()->findChild<QTreeWidget*>(QStringLiteral("m_treeWidget"), Qt::FindDirectChildrenOnly);
}

QStackedWidget* SettingsWindowWorld::stack() const
{
    return window()->findChild<QStackedWidget*>(QStringLiteral("m_stackWidget"), Qt::FindDirectChildrenOnly);
}

CSettingsBasePage* SettingsWindowWorld::page(int a_index) const
{
    return qobject_cast<CSettingsBasePage*>(stack()->widget(a_index));
}

QList<int> SettingsWindowWorld::askedPages() const
{
    QList<int> pages;
    for (QVariant const& page :
        kernel.plugins()._plugin(QStringLiteral("pageWidgets"))->getQObject()->property("askedPages").toList())
        pages.append(page.toInt());
    return pages;
}

void SettingsWindowWorld::closeWindow()
{
    window()->close();
    // Closing only posts the window's deletion, so it is delivered here without waiting for an
    // event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
