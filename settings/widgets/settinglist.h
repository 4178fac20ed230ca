#pragma once

#include "settingbinding.h"

#include <QListWidget>
#include <QStringList>

// A list whose current item's text is a text setting. May be bound again,
// with new items.
class SettingList : public QListWidget, public TSettingBinding<SettingList, QString>
{
    Q_OBJECT
    friend class TSettingBinding<SettingList, QString>;

public:
    explicit SettingList(QWidget* a_parent = nullptr);
    SettingList(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
        QStringList const& a_items, QWidget* a_parent = nullptr, bool a_shared = false);

    // Binding again drops the old binding and the old items, writing nothing.
    void init(Ptr<ISettingsPlugin> const& a_settings, QString const& a_key, QString const& a_group,
        QStringList const& a_items, bool a_shared = false);

    // Empty when no item is current.
    QString controlValue() const;
    // A value matching no item leaves no item current and writes nothing.
    void setControlValue(QString const& a_value);

public slots:
    void onSettingUpdated();
    void onTextChanged(QString const& a_text);

private:
    void connectChange();
};
