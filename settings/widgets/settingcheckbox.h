/*
 * Declares the check box side of a bool binding: init() or the second constructor binds it, and
 * the two slots then carry changes in both directions.
 */
#pragma once

#include "checkablebinding.h"

#include <QCheckBox>

// A check box on a bool setting; inverted, it shows and writes the negation.
class SettingCheckBox : public QCheckBox, public TCheckableBinding<SettingCheckBox>
{
    Q_OBJECT
    friend class TSettingBinding<SettingCheckBox, bool>;

public:
    explicit SettingCheckBox(QWidget* a_parent = nullptr);
    SettingCheckBox(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
        bool a_inverted, QWidget* a_parent = nullptr, bool a_shared = false);

    void init(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
        bool a_inverted = false, bool a_shared = false);

public slots:
    // CSettingControl connects to this slot by its text signature, so a changed name or parameter
    // list fails only at run time.
    void onSettingUpdated();
    void onStateChanged(int a_state);

private:
    void connectChange();
};
