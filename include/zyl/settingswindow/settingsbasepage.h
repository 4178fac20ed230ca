#pragma once

#include <weftline/plugin/cobjectwrapper.h>

#include <QList>
#include <QWidget>

#include <memory>

class ISettingsPlugin;
class QLayout;

namespace Ui {
class CSettingsBasePageClass;
}

// The frame of every settings page: a caption bar over a framed, scrollable
// area in which the page builds its form. It holds the settings plug-in the
// page's controls are bound to, with the application, the kernel core and
// the GUI core, for the page's life.
class CSettingsBasePage : public QWidget, public CObjectWrapper<ISettingsPlugin>
{
    Q_OBJECT

public:
    CSettingsBasePage(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent);
    ~CSettingsBasePage() override;

    // Takes over the external plug-ins' setting widgets for this page.
    virtual void addExternalPluginSettings(QList<QWidget*> a_widgets) = 0;
    // Adds the widgets in list order; the layout's widget becomes their parent.
    virtual void addWidgetsToLayout(QList<QWidget*> a_widgets, QLayout* a_layout);

    void setCaption(QString const& a_caption);
    // A new empty widget in a frameless scroll area, for the page's form.
    QWidget* addEmptyWidgetToLayout();
    // Brings the page's control of that object name into view, for a tree
    // item that stands for one part of the page; the focus stays put.
    void showPart(QString const& a_objectName);

    Ptr<ISettingsPlugin> const& settings() const { return wrappedObject(); }

private:
    std::unique_ptr<Ui::CSettingsBasePageClass> m_form;
};
