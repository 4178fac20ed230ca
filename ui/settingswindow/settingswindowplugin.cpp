/*
 * Opens the settings window on request and keeps a pointer to it. The window is built at the first
 * start, and a start while it is open reuses it, switching the page and bringing it to the front.
 * The other methods work without a window too.
 */
#include "settingswindowplugin.h"

#include "settingswidget.h"
#include <zyl/application/izylapplication.h>
#include <zyl/gui/iguicore.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/netwm/netwm.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/settingswindow/settingswindowplugin.h>

#include <QApplication>

namespace {

QString const kSettingsWindowAuthor = QStringLiteral("Weftline team");

} // namespace

CSettingsWindowPlugin::CSettingsWindowPlugin(Ptr<IPluginManager> const& a_manager)
    : CPlugin(a_manager)
{
    tags()->set_tag(L"plugin", L"settings window plugin");
}

CSettingsWindowPlugin::~CSettingsWindowPlugin() = default;

bool CSettingsWindowPlugin::init()
{
    m_window = nullptr;
    // The properties are set whatever the base returns; its result is passed on at the end.
    bool const base = CPlugin::init();
    QString const info = QString::fromLatin1(pluginInfoProperties);
    setPropertyValue(Value_Author, kSettingsWindowAuthor, info);
    setPropertyValue(Value_Name, NPluginNames::settingsWindow, info);
    return base;
}

void CSettingsWindowPlugin::start()
{
    start(CommonSettingsTab, true);
}

bool CSettingsWindowPlugin::finish()
{
    return true;
}

// Each link of the chain may be null, and then the result is a null pointer.
Ptr<IGuiCore> CSettingsWindowPlugin::guiCore() const
{
    Ptr<IZylCore> const zylCore = core();
    Ptr<IZylApplication> const zylApplication = zylCore ? zylCore->application() : Ptr<IZylApplication>();
    return zylApplication ? zylApplication->guiCore() : Ptr<IGuiCore>();
}

// A duration of 0 keeps the alert going until the window becomes active.
void CSettingsWindowPlugin::alert()
{
    // Without a window there is nothing to draw the user's attention to.
    if (m_window)
        QApplication::alert(m_window, 0);
}

bool CSettingsWindowPlugin::isActiveWindow()
{
    return m_window && m_window->isActiveWindow();
}

void CSettingsWindowPlugin::start(SettingTabs a_tab, bool a_canChange)
{
    if (!m_window)
        m_window = new CSettingsWidget(guiCore(), Ptr<ISettingsWindowPlugin>(this));
    m_window->setTab(a_tab);
    m_window->showNormal();
    // Applied on every start, so a window opened with a locked tree is unlocked by a later call
    // with true. A disabled tree holds the user on the page chosen by a_tab.
    m_window->tree()->setEnabled(a_canChange);
    netwm::activateWindow(m_window);
}

Ptr<ISettingsWindowPlugin> gCreateSettingsWindowPlugin(Ptr<IZylCore> const& a_core)
{
    return _new_ptr<ISettingsWindowPlugin>(new CSettingsWindowPlugin(a_core->pluginManager()));
}
