#pragma once

#include "settingspage.h"
#include "ui_commonpage2.h"

#include <QVariant>

// The general switches: automatic login, keeping history and settings on
// the Zyl service, the contact list's view and the translation.
class CCommonPage2 : public TSettingsPage<Ui::CCommonPage2Class>
{
    Q_OBJECT

public:
    CCommonPage2(Ptr<ISettingsPlugin> const& a_settings, QWidget* a_parent);

private slots:
    // A new translation takes effect only at the next start: says so.
    void onSettingsChanged(QString const& a_name, QString const& a_group, QVariant const& a_val);
};
