#pragma once

#include "settingspage.h"
#include "ui_soundpage2.h"

// The event sounds: the master switch, the schema, one switch per event of
// the sound core, and a button that plays the chosen event.
class CSoundPage2 : public TSettingsPage<Ui::CSoundPage2Class>
{
    Q_OBJECT

public:
    CSoundPage2(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent);

protected slots:
    void onPlayClicked();
};
