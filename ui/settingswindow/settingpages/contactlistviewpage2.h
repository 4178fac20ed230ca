#pragma once

#include "settingspage.h"
#include "ui_contactlistviewpage2.h"

// How the contact list shows the active Zyl account's contacts.
class CContactListViewPage2 : public TSettingsPage<Ui::CContactListViewPage2Class>
{
    Q_OBJECT

public:
    CContactListViewPage2(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent);
};
