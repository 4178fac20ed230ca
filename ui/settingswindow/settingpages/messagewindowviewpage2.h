#pragma once

#include "settingspage.h"
#include "ui_messagewindowviewpage2.h"

#include <QVariant>

// The look of the message window: theme and variant, font and colours, and
// the smile set with a preview of its smiles. The variant list, the font
// button and the preview follow their settings, whoever changes them.
class CMessageWindowViewPage2 : public TSettingsPage<Ui::CMessageWindowViewPage2Class>
{
    Q_OBJECT

public:
    CMessageWindowViewPage2(Ptr<ISettingsPlugin> const& a_settingsPlugin, QWidget* a_parent);

protected slots:
    void onSettingsChanged(QString const& a_settingName, QString const& a_settingGroup, QVariant const& a_settingValue);
    void onFontButtonClicked();

private:
    void initSmileSchemas();
    void showSmiles();
};
