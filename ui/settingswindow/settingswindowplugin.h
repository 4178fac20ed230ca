#pragma once

#include <weftline/plugin/cplugin.h>
#include <zyl/gui/isettingswindowplugin.h>

#include <QPointer>

class CSettingsWidget;

// Owns the one settings window: builds it at the first start, reuses it
// while it is open, and builds a new one after it was closed.
class CSettingsWindowPlugin : public CPlugin, public virtual ISettingsWindowPlugin
{
    Q_OBJECT

public:
    explicit CSettingsWindowPlugin(Ptr<IPluginManager> const& a_manager);
    ~CSettingsWindowPlugin() override;

    bool init() override;
    using CPlugin::init;
    void start() override;
    bool finish() override;

    Ptr<IGuiCore> guiCore() const override;
    void alert() override;
    bool isActiveWindow() override;
    void start(SettingTabs a_tab, bool a_canChange) override;

    // The open window, null while none is open.
    CSettingsWidget* window() const { return m_window; }

private:
    QPointer<CSettingsWidget> m_window;
};
