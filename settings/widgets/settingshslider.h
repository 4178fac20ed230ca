#pragma once

#include "rangedbinding.h"

#include <QSlider>

// A horizontal slider on an int setting within [minimum, maximum]; values outside are
// neither shown nor written.
class SettingsHSlider : public QSlider, public TRangedBinding<SettingsHSlider>
{
    Q_OBJECT
    friend class TSettingBinding<SettingsHSlider, int>;

public:
    explicit SettingsHSlider(QWidget* a_parent = nullptr);
    SettingsHSlider(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group, int a_minimum,
        int a_maximum, QWidget* a_parent = nullptr, bool a_shared = false);

    void init(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group, int a_minimum,
        int a_maximum, bool a_shared = false);

public slots:
    void onSettingUpdated();
    void onValueChanged(int a_value);

private:
    void connectChange();
};
