/*
 * Opens the settings window from the tray menu of the real application object and looks at the
 * page it shows. During static initialization the file registers a maker, which builds the
 * application with recording GUI plug-ins and the real settings window. The test then queues two
 * timers, one to trigger the menu entry and one to inspect the window and quit, and runs the event
 * loop until the second has fired.
 */
#include "support/application_maker.h"
#include "ui/guicore/fakes/recording_gui_plugins.h"
#include <zyl/application/zylapplication.h>
#include <zyl/controls/zylmenu.h>
#include <zyl/gui/isettingswindowplugin.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/settingswindow/settingswindowplugin.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <vector>

namespace {

Ptr<IZylApplication> g_application;
GuiPluginRecord g_guiPlugins;

// The program's own application object, with the real settings window
// among recording GUI plug-ins, under a home of the test's own.
std::shared_ptr<void> makeTrayApplication(int& a_argc, char** a_argv)
{
    // Static, so that the directory outlives this call. HOME is pointed at it before the
    // application is made, which keeps a user's own settings out of the run.
    static QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    GuiPluginFactories plugins = recordingGuiPlugins(&g_guiPlugins);
    plugins.insert(NPluginNames::settingsWindow,
        [](Ptr<IZylCore> const& a_core) -> Ptr<IPlugin> { return gCreateSettingsWindowPlugin(a_core); });
    g_application = gCreateZylApplication(a_argc, a_argv, plugins);
    // The handle carries no object. Its deleter still runs when the last copy goes, even for a
    // null pointer, and that drops the global reference to the application.
    return std::shared_ptr<void>(nullptr, [](void*) { g_application = nullptr; });
}

bool const g_made = setTestApplicationMaker(&makeTrayApplication);

QWidget* settingsWindow()
{
    for (QWidget* const widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("CSettingsWidgetClass") && widget->isVisible())
            return widget;
    return nullptr;
}

} // namespace

TEST(SettingsFromTheTray, BeforeAnyLoginTheSettingsEntryOpensTheConnectionPageWithTheTreeLocked)
{
    auto* const application = dynamic_cast<CZylApplication*>(g_application.get());
    ASSERT_TRUE(application);
    // These starting values are ones the final checks reject, so a window that never appears fails
    // the test.
    int page = -1;
    bool treeEnabled = true;
    QImage picture;
    QTimer::singleShot(800, [&] {
        for (QAction* const entry : application->trayMenu()->actions())
            if (entry->text() == QStringLiteral("Настройки"))
                entry->trigger();
    });
    // Fires 700 ms after the entry was triggered. Quitting stands outside the window check so that
    // exec() returns even when no window was found.
    QTimer::singleShot(1500, [&] {
        if (QWidget* const window = settingsWindow()) {
            page = window->findChild<QStackedWidget*>(QStringLiteral("m_stackWidget"))->currentIndex();
            // The search stops at direct children, so the tree has to sit immediately under the
            // window.
            treeEnabled = window->findChild<QTreeWidget*>(QStringLiteral("m_treeWidget"), Qt::FindDirectChildrenOnly)
                              ->isEnabled();
            picture = window->grab().toImage();
            picture.save(QStringLiteral("settings_from_tray.png"));
        }
        application->quit();
    });
    EXPECT_EQ(application->exec(), 0);
    EXPECT_EQ(7, page);
    EXPECT_FALSE(treeEnabled);
    EXPECT_FALSE(picture.isNull());
}
