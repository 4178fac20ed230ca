#pragma once

#include "ui_settingswidget.h"
#include <weftline/reference/ptr.h>
#include <zyl/gui/settingtabs.h>

#include <QList>
#include <QWidget>

class CSettingsBasePage;
class IGuiCore;
class ISettingsPlugin;
class ISettingsWindowPlugin;
class QKeyEvent;

// The settings window: a tree of page names beside the stack of the nine
// pages, each page with the setting widgets the external plug-ins offer
// for it. Closing it deletes it; nothing is saved or reverted then, since
// every control writes its setting at once.
class CSettingsWidget : public QWidget, private Ui::CSettingsWidgetClass
{
    Q_OBJECT

public:
    CSettingsWidget(Ptr<IGuiCore> const& a_gui, Ptr<ISettingsWindowPlugin> const& a_plugin);
    ~CSettingsWidget() override;

    QTreeWidget* tree() const { return m_treeWidget; }

public slots:
    // Shows the page; the tree's selection and the title stay as they are.
    void setTab(SettingTabs tab);

protected:
    // Esc closes, as in a dialog.
    void keyPressEvent(QKeyEvent* a_event) override;

private slots:
    // Only while a Zyl account is active: the page and the title follow.
    void onTreeWidgetItemSelected();

private:
    QList<QWidget*> getPluginSettings(int a_page);

    Ptr<ISettingsPlugin> m_settings;
    QList<CSettingsBasePage*> m_pages;
};
