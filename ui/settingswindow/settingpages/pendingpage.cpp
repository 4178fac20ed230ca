/*
 * Sets a vertical layout on the base page's empty scrollable content widget, which thereby owns
 * it, and appends the plug-ins' widgets there in list order.
 */
#include "pendingpage.h"

#include <QVBoxLayout>

CPendingPage::CPendingPage(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent, QString const& a_caption)
    : CSettingsBasePage(a_settings, a_parent)
    , m_pluginLayout(new QVBoxLayout(addEmptyWidgetToLayout()))
{
    m_pluginLayout->setObjectName(QStringLiteral("m_pluginLayout"));
    setCaption(a_caption);
}

void CPendingPage::addExternalPluginSettings(QList<QWidget*> a_widgets)
{
    addWidgetsToLayout(a_widgets, m_pluginLayout);
}
