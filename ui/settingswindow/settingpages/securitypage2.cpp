#include "securitypage2.h"

#include <weftline/logger/log.h>
#include <weftline/reference/check_cast.h>
#include <zyl/controls/wraptext.h>
#include <zyl/kernel/izylcore.h>
#include <zyl/plugin/ipluginmanager.h>
#include <zyl/plugin/pluginnames.h>
#include <zyl/plugins/iantispamplugin.h>
#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

CSecurityPage2::CSecurityPage2(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent)
    : TSettingsPage(a_settings, a_parent, tr("Безопасность"))
{
    using namespace NSettings::NSecurity;
    m_page.m_fromContactList->init(a_settings, acceptMessagesFromMyContactsOnly, groupName);
    m_page.m_useQuestions->init(a_settings, useSecurityQuestion, groupName);
    // The page is narrower than these two texts.
    NControls::wrapText(m_page.m_fromContactList);
    NControls::wrapText(m_page.m_useQuestions);

    // The anti-spam plug-in is an external one the user may not have: the
    // rest of the settings window must not depend on it.
    Ptr<IPlugin> const antiSpam = core()->pluginManager()->_plugin(NPluginNames::antiSpam);
    if (!antiSpam) {
        LOG_WARN << L"security page without its question table: no plug-in \"" << NPluginNames::antiSpam.toStdWString()
                 << L"\"";
        delete m_page.label;
        m_page.label = nullptr;
        delete m_page.m_questions;
        m_page.m_questions = nullptr;
        return;
    }
    m_page.m_questions->init(a_settings, check_cast<IAntiSpamPlugin>(antiSpam), zylQuestionsList, groupName, false);
}
