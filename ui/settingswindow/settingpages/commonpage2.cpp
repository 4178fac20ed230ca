/*
 * Ties the general switches to their stored settings by handing the settings plugin to the
 * controls through init. The page itself reacts to one thing only: the plugin's settingChanged
 * signal, which it watches for a new translation.
 */
#include "commonpage2.h"

#include <weftline/notification/notification_event.h>
#include <weftline/reference/asserter.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

CCommonPage2::CCommonPage2(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent)
    : TSettingsPage(a_settings, a_parent, tr("Общие настройки"))
{
    using namespace NSettings;
    // Starting together with the system is not offered on this platform.
    m_page.m_startOnOSStartup->setChecked(false);
    m_page.m_startOnOSStartup->hide();

    m_page.m_autoLogin->init(a_settings, NStartUp::autoLogin, NStartUp::groupName, false, true);
    m_page.m_storeHistoryOnServer->init(a_settings, NZylServer::serverHistory, NZylServer::groupName);
    m_page.m_saveSettingsOnServer->init(a_settings, NZylServer::serverSettings, NZylServer::groupName);
    // Both view choices share one key and differ in the last argument: 0 for the full view, 1 for
    // the compact one.
    m_page.m_contactListFull->init(a_settings, NContactList::view, NContactList::groupName, 0);
    m_page.m_contactListCompact->init(a_settings, NContactList::view, NContactList::groupName, 1);
    m_page.m_localization->init(a_settings);

    ZYL_ASSERT(connect(a_settings->getQObject(), SIGNAL(settingChanged(QString, QString, QVariant)), this,
        SLOT(onSettingsChanged(QString, QString, QVariant))));
}

void CCommonPage2::onSettingsChanged(QString const& a_name, QString const& a_group, QVariant const&)
{
    // The signal reports other settings too, so name and group must both match; the same name in
    // another group posts nothing.
    if (a_name == NSettings::NLocalization::locale && a_group == NSettings::NLocalization::groupName)
        notification::post(tr("Необходимо после изменения локализации перезапустить программу"), tr("Внимание"));
}
