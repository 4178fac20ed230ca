#pragma once

#include "settingspage.h"
#include "ui_securitypage2.h"

// The protection against unwanted messages. The question table needs the
// anti-spam plug-in; without it the page keeps its two switches alone.
class CSecurityPage2 : public TSettingsPage<Ui::CSecurityPage2Class>
{
    Q_OBJECT

public:
    CSecurityPage2(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent);
};
