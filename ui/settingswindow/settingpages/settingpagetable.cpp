/*
 * Pairs each settings tab with a function that makes its page, so that the window can build its
 * pages in one loop without knowing their classes.
 */
#include <zyl/settingswindow/settingpagetable.h>

#include "commonpage2.h"
#include "connectionpage2.h"
#include "contactlistviewpage2.h"
#include "hotkeyspage2.h"
#include "messagewindowviewpage2.h"
#include "notificationpage2.h"
#include "securitypage2.h"
#include "soundpage2.h"
#include "zylaccountpage2.h"

// Outside any namespace, as Qt's resource initialisers are.
static void initSettingPagesResources()
{
    Q_INIT_RESOURCE(settingpages);
}

namespace {

template <class Page> CSettingsBasePage* makePage(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent)
{
    // Runs before the page is constructed, so the resources are registered by the time its form is
    // set up.
    initSettingPagesResources();
    return new Page(a_settings, a_parent);
}

} // namespace

std::vector<SettingsPageEntry> const& settingsPageTable()
{
    // The order matters: CSettingsWidget appends the pages in this order and looks them up by tab
    // value, so an entry must stand at the index equal to its tab.
    static std::vector<SettingsPageEntry> const table = {
        { CommonSettingsTab, makePage<CCommonPage2> },
        { SoundSettingsTab, makePage<CSoundPage2> },
        { AccountsSettingsTab, makePage<CZylAccountPage2> },
        { MessageWindowSettingsTab, makePage<CMessageWindowViewPage2> },
        { ContactListSettingsTab, makePage<CContactListViewPage2> },
        { NotificationSettingsTab, makePage<CNotificationPage2> },
        { SecuritySettingsTab, makePage<CSecurityPage2> },
        { ConnectionSettingsTab, makePage<CConnectionPage2> },
        { HotkeysSettingsTab, makePage<CHotkeysPage2> },
    };
    return table;
}
