#pragma once

#include "settingspage.h"
#include "ui_connectionpage2.h"

// The proxy server through which the client reaches the networks; the
// fields that do not apply stay disabled.
class CConnectionPage2 : public TSettingsPage<Ui::CConnectionPage2Class>
{
    Q_OBJECT

public:
    CConnectionPage2(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent);

protected slots:
    void onUseProxyStateChanged(int a_state);
    void onAuthorizationStateChanged(int a_state);
};
