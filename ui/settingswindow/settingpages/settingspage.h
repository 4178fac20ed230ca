#pragma once

#include <zyl/settingswindow/settingsbasepage.h>

#include <QString>

// A page whose generated form stands in the base's scrollable area and ends
// in the layout m_pluginLayout, which takes the plug-ins' widgets.
template <class Form> class TSettingsPage : public CSettingsBasePage
{
public:
    TSettingsPage(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent, QString const& a_caption)
        : CSettingsBasePage(a_settings, a_parent)
    {
        m_page.setupUi(addEmptyWidgetToLayout());
        setCaption(a_caption);
    }

    void addExternalPluginSettings(QList<QWidget*> a_widgets) override
    {
        addWidgetsToLayout(a_widgets, m_page.m_pluginLayout);
    }

protected:
    Form m_page;
};
