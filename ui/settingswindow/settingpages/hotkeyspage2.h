#pragma once

#include "settingspage.h"
#include "ui_hotkeyspage2.h"

// The key combinations of the message window.
class CHotkeysPage2 : public TSettingsPage<Ui::CHotkeysPage2Class>
{
    Q_OBJECT

public:
    CHotkeysPage2(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent);
};
