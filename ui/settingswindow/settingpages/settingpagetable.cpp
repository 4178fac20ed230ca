#include <zyl/settingswindow/settingpagetable.h>

#include "commonpage2.h"
#include "connectionpage2.h"
#include "contactlistviewpage2.h"
#include "hotkeyspage2.h"
#include "pendingpage.h"
#include "securitypage2.h"
#include "soundpage2.h"

#include <QCoreApplication>

// Outside any namespace, as Qt's resource initialisers are.
static void initSettingPagesResources()
{
    Q_INIT_RESOURCE(settingpages);
}

namespace {

template <class Page> CSettingsBasePage* makePage(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent)
{
    initSettingPagesResources();
    return new Page(a_settings, a_parent);
}

// The pages still to come show their caption and the plug-ins' widgets.
template <char const* Caption>
CSettingsBasePage* makePendingPage(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent)
{
    return new CPendingPage(a_settings, a_parent, QCoreApplication::translate("CSettingsWidgetClass", Caption));
}

char const kAccountsCaption[] = QT_TRANSLATE_NOOP("CSettingsWidgetClass", "Учетные записи");
char const kMessageWindowCaption[] = QT_TRANSLATE_NOOP("CSettingsWidgetClass", "Окно сообщений");
char const kNotificationsCaption[] = QT_TRANSLATE_NOOP("CSettingsWidgetClass", "Уведомления");

} // namespace

std::vector<SettingsPageEntry> const& settingsPageTable()
{
    static std::vector<SettingsPageEntry> const table = {
        { CommonSettingsTab, makePage<CCommonPage2> },
        { SoundSettingsTab, makePage<CSoundPage2> },
        { AccountsSettingsTab, makePendingPage<kAccountsCaption> },
        { MessageWindowSettingsTab, makePendingPage<kMessageWindowCaption> },
        { ContactListSettingsTab, makePage<CContactListViewPage2> },
        { NotificationSettingsTab, makePendingPage<kNotificationsCaption> },
        { SecuritySettingsTab, makePage<CSecurityPage2> },
        { ConnectionSettingsTab, makePage<CConnectionPage2> },
        { HotkeysSettingsTab, makePage<CHotkeysPage2> },
    };
    return table;
}
