#pragma once

#include "settingbinding.h"

#include <QComboBox>
#include <QStringList>

// A combo box whose current index is an int setting.
class SettingComboBox : public QComboBox, public TSettingBinding<SettingComboBox, int>
{
    Q_OBJECT
    friend class TSettingBinding<SettingComboBox, int>;

public:
    explicit SettingComboBox(QWidget* a_parent = nullptr);
    SettingComboBox(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
        QStringList const& a_items, QWidget* a_parent = nullptr, bool a_shared = false);

    // a_items are appended to the items already present.
    void init(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
        QStringList const& a_items, bool a_shared = false);

    int controlValue() const;
    // An index naming no item is not shown.
    void setControlValue(int a_value);

public slots:
    void onSettingUpdated();
    void onCurrentIndexChanged(int a_index);

private:
    // Never -1 (no current item) nor an index past the items.
    bool accepts(int a_value) const;
    void connectChange();
};
