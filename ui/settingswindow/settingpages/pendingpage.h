#pragma once

#include <zyl/settingswindow/settingsbasepage.h>

class QVBoxLayout;

// A page whose controls are not built yet: its caption, and the plug-ins'
// widgets in an otherwise empty area.
class CPendingPage : public CSettingsBasePage
{
    Q_OBJECT

public:
    CPendingPage(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent, QString const& a_caption);

    void addExternalPluginSettings(QList<QWidget*> a_widgets) override;

private:
    QVBoxLayout* m_pluginLayout;
};
