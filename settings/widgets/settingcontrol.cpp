/*
 * Sits between one widget and the settings plug-in. Reads go straight to the plug-in and nothing
 * is cached here; its updateSetting signal is filtered by key and group and passed on as
 * settingUpdated().
 */
#include "settingcontrol.h"

#include <weftline/reference/asserter.h>
#include <zyl/settings/isettingsplugin.h>

CSettingControl::CSettingControl(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
    QObject* a_parent, bool a_shared)
    : QObject(a_parent)
    , m_settings(a_settings)
    , m_shared(a_shared)
    , m_key(a_key)
    , m_group(a_group)
{
    // Without the plug-in every later read would dereference null.
    ZYL_ASSERT(m_settings);
    // The parent must be a QObject with a slot of exactly this signature; the text form is checked
    // only at run time.
    ZYL_ASSERT(connect(this, SIGNAL(settingUpdated()), parent(), SLOT(onSettingUpdated())));
    ZYL_ASSERT(connect(m_settings->getQObject(), SIGNAL(updateSetting(const QString&, const QString&)), this,
        SLOT(onSettingsUpdated(const QString&, const QString&))));
}

CSettingControl::~CSettingControl() = default;

QVariant CSettingControl::settingValue() const
{
    return m_shared ? m_settings->sharedSetting(m_key, m_group) : m_settings->setting(m_key, m_group);
}

void CSettingControl::setSettingValue(QVariant const& a_value)
{
    // This ends the echo: a widget that shows a new value may signal a change and come back here
    // with the same value.
    if (settingValue() == a_value)
        return;
    if (m_shared)
        m_settings->setSharedSetting(m_key, a_value, m_group);
    else
        m_settings->setSetting(m_key, a_value, m_group);
}

void CSettingControl::onSettingsUpdated(QString const& a_key, QString const& a_group)
{
    // An empty group: a whole store was replaced.
    if (a_group.isEmpty() || (a_key == m_key && a_group == m_group))
        emit settingUpdated();
}
