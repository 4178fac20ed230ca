/*
 * Ties four shortcut fields of the message window to their settings in one loop.
 */
#include "hotkeyspage2.h"

#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

#include <utility>

CHotkeysPage2::CHotkeysPage2(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent)
    : TSettingsPage(a_settings, a_parent, tr("Горячие кнопки"))
{
    using namespace NSettings::NKeys;
    // A further shortcut needs only another row here; the keys are referred to, not copied.
    std::pair<SettingShortcut*, QString const&> const fields[] = {
        { m_page.m_sendMessage, sendMessageKey },
        { m_page.m_nextTab, nextTab },
        { m_page.m_prevTab, prevTab },
        { m_page.m_closeTab, closeTab },
    };
    for (auto const& [field, key] : fields)
        field->init(a_settings, key, groupName, false);
}
