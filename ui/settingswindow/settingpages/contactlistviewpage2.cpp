/*
 * Ties the contact list's display options to their settings; after the constructor the page adds
 * no logic of its own.
 */
#include "contactlistviewpage2.h"

#include <zyl/settings/isettingsplugin.h>
#include <zyl/settings/settingnames.h>

namespace {

constexpr int kFewestColumns = 1;
constexpr int kMostColumns = 10;

} // namespace

CContactListViewPage2::CContactListViewPage2(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent)
    : TSettingsPage(a_settings, a_parent, tr("Список контактов"))
{
    using namespace NSettings::NContactList;
    // One key serves both choices: 0 stands for the full view, 1 for the compact one.
    m_page.m_contactListFull->init(a_settings, view, groupName, 0);
    m_page.m_contactListCompact->init(a_settings, view, groupName, 1);
    m_page.m_showOfflines->init(a_settings, showOfflines, groupName);
    m_page.m_showGroups->init(a_settings, showGroups, groupName);
    m_page.m_showEmptyGroups->init(a_settings, showEmptyGroups, groupName);
    m_page.m_autoColumns->init(a_settings, autoColumnCount, groupName);
    // The limits passed are 1 and 10, so a list without columns is not offered.
    m_page.m_columnsCount->init(a_settings, columnCount, groupName, kFewestColumns, kMostColumns);
}
