#include <zyl/settingswindow/settingsbasepage.h>

#include "ui_settingsbasepage.h"
#include <zyl/settings/isettingsplugin.h>

#include <QLayout>
#include <QScrollArea>

CSettingsBasePage::CSettingsBasePage(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent)
    : QWidget(a_parent)
    , CObjectWrapper<ISettingsPlugin>(a_settings)
    , m_form(std::make_unique<Ui::CSettingsBasePageClass>())
{
    m_form->setupUi(this);
}

CSettingsBasePage::~CSettingsBasePage() = default;

void CSettingsBasePage::setCaption(QString const& a_caption)
{
    m_form->m_treeWidget->setHeaderLabels({ a_caption });
}

QWidget* CSettingsBasePage::addEmptyWidgetToLayout()
{
    auto* const area = new QScrollArea(this);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    auto* const content = new QWidget(area);
    area->setWidget(content);
    m_form->m_verticalLayout->addWidget(area);
    return content;
}

void CSettingsBasePage::addWidgetsToLayout(QList<QWidget*> a_widgets, QLayout* a_layout)
{
    for (QWidget* const widget : a_widgets)
        a_layout->addWidget(widget);
}

void CSettingsBasePage::showPart(QString const& a_objectName)
{
    auto* const part = findChild<QWidget*>(a_objectName);
    if (!part)
        return;
    // A page shown for the first time has not been laid out yet; the focus
    // stays where the user is (the page tree), so that arrow keys there
    // never reach the widget shown.
    for (QScrollArea* const area : findChildren<QScrollArea*>()) {
        if (!area->widget() || !area->widget()->isAncestorOf(part))
            continue;
        if (QLayout* const layout = area->widget()->layout())
            layout->activate();
        area->ensureWidgetVisible(part);
    }
}
